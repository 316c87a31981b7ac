#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Access (Jet/ACE) files of existing installations are imported by the mdbimport
// program in a child process: the reading library is C code that was not written for
// hostile files, so a crash or a hang in it must end the import, never the program.
// This is the parent's side: it starts the child, follows its progress, stops it when
// it makes no progress for a while, and puts the result in place only when the child
// finished cleanly. A failed import leaves no output file behind.

// True when the file begins like an Access database ("Standard Jet DB" or
// "Standard ACE DB" in its first page).
bool IsAccessFile(const QString& path);

struct TMdbImportStatus {
    int Table = 0; // 1-based number of the table being copied
    int TableCount = 0;
    QString TableName;
    qint64 Rows = 0;
    qint64 RowCount = 0;
};

class TMdbImportRunner {
public:
    // The import program; by default "mdbimport" beside the running executable.
    static void SetProgram(const QString& path);
    static QString Program();

    // Code page of a Jet 3 file's text ("GBK", …); empty: the one the file declares.
    QString Jet3Charset;
    // Seconds without a sign of progress after which the child is taken as hung.
    int StallSeconds = 60;
    std::function<void(const TMdbImportStatus&)> OnProgress;

    // Imports source into target, which must not exist. Keeps the event loop running
    // (windows stay painted) until the child is done. False with Error() on failure.
    bool Run(const QString& source, const QString& target);

    const QString& Error() const { return FError; }
    // What the check of an imported configuration database found.
    const QStringList& Problems() const { return FProblems; }
    // Views made from the program's definitions, saved queries left behind, …
    const QStringList& Notes() const { return FNotes; }
    // Imported tables with their row counts.
    const QList<QPair<QString, qint64>>& Tables() const { return FTables; }
    bool IsConfiguration() const { return FIsConfiguration; }

private:
    void HandleLine(const QString& line);
    QString FError;
    QString FChildError;
    QStringList FProblems;
    QStringList FNotes;
    QList<QPair<QString, qint64>> FTables;
    bool FDone = false;
    bool FIsConfiguration = false;
    TMdbImportStatus FStatus;
};
