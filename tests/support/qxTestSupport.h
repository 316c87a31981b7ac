#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

private:
    QTemporaryDir FDir;
};

// Folders of the source tree.
QString SourcePath(const QString& relative);
QString SchemaDir();
QString DemoDir();
