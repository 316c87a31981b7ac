#pragma once

#include <QStringList>

struct sqlite3;

// Checks a configuration database imported from Access against what the program
// reads: the tables and columns of the shared schema, the views (created from the
// program's own definitions when the Access file held them as queries, which SQLite
// cannot run), and every stored sheet and print layout, read by the component-stream
// reader.
struct TConfigCheckResult {
    QStringList Problems;     // one line each, in words a clerk can act on
    QStringList CreatedViews; // views made from the program's definitions
};

// accessQueries: the saved queries of the Access file, so that a view it held as a
// query is named as such.
TConfigCheckResult CheckImportedConfiguration(sqlite3* db, const QStringList& accessQueries);
