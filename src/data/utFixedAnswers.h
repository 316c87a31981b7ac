#pragma once

#include "data/utDataSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Operations of the data layer whose answers are fixed in this program. The sheet
// and print code calls them and reads their answers as "no data" or "not
// applicable"; they are kept so that those callers stay as they are.

// The current date and time, as the sign and date fields take it (two callers).
QDateTime GetSysDateTime();
QDateTime GetServerDateTime();
// Evaluation of a server-side expression: always empty.
QVariant EvaluateExpression(const QString& expression, int recId);
// State of a case in a workflow: always -1 (no workflow here).
int GetRecState(int recId);
// Pass-through: returns its first argument.
QString PassThrough(const QString& value, const QString& other = QString());
// Count of related records: always 0.
int CountRelated(const QString& what, int recId);
// Class of the installation: always 3.
int GetClientClass();
// Lookup of a record by key: always nothing.
TDataSetPtr LookupRecord(const QString& table, const QString& key);
// Checks with a fixed answer of false (three callers).
bool CheckRight(int rightId);
bool CheckLocked(int recId);
bool CheckOnline();
// Hooks that do nothing: before printing, and two map imports.
void BeforePrintHook(int recId);
void ImportMapHook(int recId, const QString& file);
void ImportMapLayerHook(int recId, const QString& file);
