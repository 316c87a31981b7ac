#pragma once

#include "utJetTypes.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Reads an Access (Jet 3, Jet 4 or ACE) file through mdbtools' libmdb: the user tables,
// their columns and indexes, and their rows as values ready for SQLite. libmdb was not
// written for hostile files, so this runs only inside the import's child process.
//
// Values of a row: null as an invalid QVariant; Yes/No, Byte, Integer and Long as
// integers (Yes/No 0 or 1); Currency and Double as doubles, Single as the double it was
// typed as; Date/Time as the data layer's ISO text; Text and Memo as QString; Decimal
// as its exact text; Replication ID as "{…}"; Binary and OLE values as the bytes stored.
// Every failure is an EQxError in words a clerk can act on.
class TMdbReader {
public:
    // Opens the file. jet3Charset names the code page of a Jet 3 file's text for iconv
    // ("GBK", "CP936", …); empty: the one the file declares.
    explicit TMdbReader(const QString& path, const QString& jet3Charset = QString());
    ~TMdbReader();
    TMdbReader(const TMdbReader&) = delete;
    TMdbReader& operator=(const TMdbReader&) = delete;

    bool IsJet3() const;
    // "Jet 3", "Jet 4", "ACE 12", …
    QString VersionName() const;

    // User tables and saved queries, in the order of the file's catalogue.
    QStringList TableNames() const { return FTables; }
    QStringList QueryNames() const { return FQueries; }

    TJetTable ReadTable(const QString& name);

    // Calls row for every row of the table, in stored order; row may throw to stop.
    // Throws EQxError when the table cannot be read completely (fewer rows than its
    // definition records, a damaged long value).
    void ReadRows(const QString& name, const std::function<void(const QVariantList&)>& row);

private:
    struct TState;
    std::unique_ptr<TState> F;
    QString FPath;
    QStringList FTables;
    QStringList FQueries;
};
