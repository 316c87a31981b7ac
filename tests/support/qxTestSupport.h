#pragma once

#include <QApplication>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

class QWidget;

// A program folder of its own for one test: a temporary directory with a
// configuration database built from sources, and the registry sent to files
// inside it so that nothing of the user's is touched.
class TTestProgramDir {
public:
    TTestProgramDir();
    ~TTestProgramDir();

    bool IsValid() const { return FDir.isValid(); }
    // The folder with a trailing '/'.
    QString Path() const;
    QString File(const QString& name) const;

    // Builds ReportData.MDB from the shared schema and the given source folders
    // (data/demo when none are given). Returns an empty string or the builder's error.
    QString BuildConfig(const QStringList& sourceDirs = {});
    // The same configuration, built once per test program for each list of sources and
    // copied here: a test that needs a fresh configuration does not pay for building it.
    QString CopyConfig(const QStringList& sourceDirs = {});

private:
    QTemporaryDir FDir;
};

// Folders of the source tree.
QString SourcePath(const QString& relative);
QString SchemaDir();
// A sample Access database of the shared test data (../shared/testdata/access beside the
// repository). Its absence ends the test with the paths looked at: never a skip.
QString AccessSampleFile(const QString& name);
QString DemoDir();

// Runs the action on the modal window of class T as soon as it is shown (the code
// under test waits in the window's own event loop meanwhile).
template <class T>
void WhenModalShows(std::function<void(T&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        action(*window);
    });
    timer->start();
}

// With QX_SHOT_DIR set, saves a picture of the widget as <name>.png there, so that
// what a test built can be looked at.
void SaveShot(QWidget* widget, const QString& name);

// Types text into a widget as key presses: characters outside ASCII as keys carrying
// that text, as an input method hands them over.
void TypeText(QWidget* widget, const QString& text);

// Makes a folder or file unwritable for this process until Restore() or the end of
// the object: by its permissions for an ordinary user; for root, whom permissions do
// not stop, by the immutable attribute. Active() is false when neither works (root
// without the right to set the attribute, or a file system without it).
class TUnwritable {
public:
    explicit TUnwritable(const QString& path);
    ~TUnwritable();
    TUnwritable(const TUnwritable&) = delete;
    TUnwritable& operator=(const TUnwritable&) = delete;
    bool Active() const { return FActive; }
    void Restore();

private:
    QString FPath;
    bool FActive = false;
    bool FAttribute = false;
    QFileDevice::Permissions FPermissions;
};
