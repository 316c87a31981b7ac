#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Copies every user table of an Access file into a new SQLite database: the columns
// with declared types the data layer understands (utJetTypes.h), every row, the
// primary key and the other indexes. Runs inside the import's child process.
struct TMdbImportProgress {
    int Table = 0; // 1-based number of the table being copied
    int TableCount = 0;
    QString TableName;
    qint64 Rows = 0; // rows copied of this table so far
    qint64 RowCount = 0;
};

struct TMdbImportResult {
    QString Version;              // "Jet 3", "Jet 4", "ACE 12", …
    QStringList Tables;           // imported tables in catalogue order
    QList<qint64> RowCounts;      // rows of each
    QStringList Queries;          // saved queries of the file (not imported)
    bool IsConfiguration = false; // the file holds the configuration tables (tcInSheet)
};

class TMdbImporter {
public:
    // Empty: the code page the Jet 3 file declares.
    QString Jet3Charset;
    std::function<void(const TMdbImportProgress&)> OnProgress;
    // Rows between two progress reports within a table.
    int ProgressStep = 500;

    // Writes target, which must not exist yet; all tables go in one transaction.
    // Throws EQxError; target may then hold a partial database (the caller removes it).
    TMdbImportResult Import(const QString& source, const QString& target);
};
