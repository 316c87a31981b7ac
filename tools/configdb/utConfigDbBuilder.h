#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// Builds an SQLite configuration database from readable sources: every *.sql file
// of the source folders (folder by folder, each in file-name order), statement by
// statement. Statements may read other files of their folder through SQL functions:
//   readfile('layouts/x.bin')   the bytes of the file
//   dfm('layouts/x.dfm')        a text layout compiled to the binary component stream
// and whatever functions are registered (each takes a path relative to the folder).
// The shared schema lives in data/schema; a configuration adds its own folder.
class TConfigDbBuilder {
public:
    // A function that turns a source file into the bytes to store; it returns false
    // and sets the error text when the file is wrong.
    using TFileFunction = std::function<bool(const QString& path, QByteArray& out, QString& error)>;
    static void RegisterFileFunction(const QString& name, TFileFunction function);

    // Builds outFile from the folder. The file is written under a temporary name and
    // renamed at the end, so a failed build leaves no half-made database behind.
    // Returns false with "<file>:<line>: <reason>" in error.
    bool Build(const QStringList& sourceDirs, const QString& outFile);
    const QString& Error() const { return FError; }

    // Number of statements run by the last build.
    int StatementCount() const { return FStatements; }

private:
    bool RunFile(sqlite3* db, const QString& fileName);
    QString FError;
    int FStatements = 0;
};
