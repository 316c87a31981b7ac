/*
 * Gives tests their files and surroundings: paths into the source tree, a temporary program
 * folder, configuration databases, typed text, screenshots and paths that refuse writes.
 * TTestProgramDir points the registry at its own folder for its lifetime, and TUnwritable changes
 * a path until Restore or its destructor runs, so a test keeps either object alive as long as it
 * needs the effect. CopyConfig shares finished databases between such folders through a static
 * cache.
 */
#include "qxTestSupport.h"

#include "data/utFileUtils.h"
#include "platform/utRegistry.h"
#include "utConfigDbBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>

QString SourcePath(const QString& relative) {
    // An absolute argument comes back unchanged, and ".." parts are kept, which is why
    // AccessSampleFile cleans its paths.
    return QDir(QStringLiteral(QX_SOURCE_DIR)).filePath(relative);
}

QString AccessSampleFile(const QString& name) {
    // The shared test data lies beside the repository (a clone's parent folder, or the
    // parent of a folder of work trees); QX_ACCESS_TESTDATA names another place.
    QStringList candidates;
    // The folder from the environment is tried first, but a file missing there is still looked for
    // in the default places.
    const QString fromEnvironment = qEnvironmentVariable("QX_ACCESS_TESTDATA");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    candidates << SourcePath(QStringLiteral("../shared/testdata/access"))
               << SourcePath(QStringLiteral("../../shared/testdata/access"));
    for (const QString& dir : candidates) {
        const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
        if (QFileInfo::exists(path))
            return path;
    }
    QStringList tried;
    for (const QString& dir : candidates)
        tried << QDir::cleanPath(dir + QLatin1Char('/') + name);
    qFatal("Access sample file missing; looked for %s", qPrintable(tried.join(QStringLiteral(", "))));
    // Not reached, because qFatal ends the process.
    return QString();
}

QString SchemaDir() {
    return SourcePath(QStringLiteral("data/schema"));
}

QString DemoDir() {
    return SourcePath(QStringLiteral("data/demo"));
}

TTestProgramDir::TTestProgramDir() {
    // This switch is global to the process and stays on after the destructor.
    QStandardPaths::setTestModeEnabled(true);
    QDir(FDir.path()).mkpath(QStringLiteral("registry"));
    TRegistry::SetRootForTests(FDir.filePath(QStringLiteral("registry")));
}

TTestProgramDir::~TTestProgramDir() {
    // The root is set through a static call, so keep one of these objects alive at a time:
    // destroying one resets the root for the other as well.
    TRegistry::SetRootForTests(QString());
}

QString TTestProgramDir::Path() const {
    return FDir.path() + QLatin1Char('/');
}

QString TTestProgramDir::File(const QString& name) const {
    return FDir.filePath(name);
}

namespace {

// ReportData.MDB built at file from the shared schema and the source folders (data/demo
// when none are given); empty or the builder's error.
QString BuildConfigAt(const QStringList& sourceDirs, const QString& file) {
    QStringList dirs{SchemaDir()};
    // Given folders replace the demo folder instead of adding to it; the schema comes first in
    // both cases.
    dirs += sourceDirs.isEmpty() ? QStringList{DemoDir()} : sourceDirs;
    TConfigDbBuilder builder;
    return builder.Build(dirs, file) ? QString() : builder.Error();
}

} // namespace

QString TTestProgramDir::BuildConfig(const QStringList& sourceDirs) {
    return BuildConfigAt(sourceDirs, File(QStringLiteral("ReportData.MDB")));
}

QString TTestProgramDir::CopyConfig(const QStringList& sourceDirs) {
    struct TBuilt {
        QTemporaryDir Folder;
        QString Error;
    };
    // The key is the list as given, so an empty list and one naming the demo folder are built
    // separately although their sources are the same. The temporary folders live until the process
    // exits. Nothing locks the map, so call this from one thread.
    static std::map<QStringList, std::unique_ptr<TBuilt>> built;
    std::unique_ptr<TBuilt>& entry = built[sourceDirs];
    if (!entry) {
        entry = std::make_unique<TBuilt>();
        // An error is kept like a result: later calls with the same list return it without
        // building again.
        entry->Error =
            entry->Folder.isValid()
                ? BuildConfigAt(sourceDirs, entry->Folder.filePath(QStringLiteral("ReportData.MDB")))
                : entry->Folder.errorString();
    }
    if (!entry->Error.isEmpty())
        return entry->Error;
    // QFile::copy does not overwrite, so this fails when the folder already has a ReportData.MDB.
    if (!QFile::copy(entry->Folder.filePath(QStringLiteral("ReportData.MDB")),
                     File(QStringLiteral("ReportData.MDB"))))
        return QStringLiteral("cannot copy the configuration");
    return QString();
}

void SaveShot(QWidget* widget, const QString& name) {
    const QByteArray dir = qgetenv("QX_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Pending layout and show events are handled first, so that the picture has the widget's
    // current state.
    QCoreApplication::processEvents();
    widget->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // ASCII goes through keyClick. Other characters travel as the text of hand-made key
        // events, one for each UTF-16 unit, so a character outside the basic plane arrives as two.
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(widget, &release);
        }
    }
}

namespace {
bool WritableNow(const QString& path) {
    // A new QFileInfo reads the state afresh, so a permission change made just before is seen.
    return QFileInfo(path).isDir() ? FolderWritable(path) : QFileInfo(path).isWritable();
}
} // namespace

TUnwritable::TUnwritable(const QString& path) : FPath(path), FPermissions(QFile::permissions(path)) {
    const QFileDevice::Permissions writable =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QFile::setPermissions(path, FPermissions & ~writable);
    // The effect is tested because root can write whatever the permission bits say.
    if (!WritableNow(path)) {
        FActive = true;
        return;
    }
    // Root: only the immutable attribute stops writes.
    QFile::setPermissions(path, FPermissions);
    // The permissions are put back beforehand, since an immutable file refuses such changes and
    // Restore then has only the attribute to undo. If chattr is missing or refuses, the result is
    // not 0 and FAttribute stays false.
    FAttribute = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    FActive = FAttribute && !WritableNow(path);
}

TUnwritable::~TUnwritable() {
    Restore();
}

void TUnwritable::Restore() {
    // The attribute is checked first because it can be set while FActive is false, when the path
    // stayed writable in spite of it.
    if (FAttribute)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), FPath});
    else if (FActive)
        QFile::setPermissions(FPath, FPermissions);
    // With both flags cleared, the destructor's call after an explicit Restore does nothing.
    FAttribute = false;
    FActive = false;
}
