#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Report-data files: a case database with its document folder beside it.
// A new file is made in the program folder under a generated name and gets its
// final name and place on the first save.

// "<alias>[yyyymmdd-hhmmss].mdb" in the folder new cases are made in.
QString NewRecFileName(const QString& alias);
// Where new cases are made: the program folder, or when it cannot be written the
// folder of the last case opened, or the user's documents folder.
QString NewCaseFolder();
// The first candidate the test accepts (with a trailing '/'); the first candidate when
// none does.
QString ChooseNewCaseFolder(const QStringList& candidates,
                            const std::function<bool(const QString&)>& writable);
// Creates a new report-data file for the business from the configuration's template
// tables and opens its case window. False when nothing was opened.
bool CreateRecFile(int bizID, const QString& alias);
// The database part of CreateRecFile: an empty file at the path filled with the
// template tables, the case row and the public row; RecConn stays on it.
// EQxError when the business row cannot be copied or the rows cannot be written.
void BuildRecFile(int bizID, const QString& alias, const QString& path);
// After the file and its document folder moved, the page locations of the open file
// (RecConn) name the new folder, all or none (EQxError when one cannot be rewritten).
void RewritePageLocations(const QString& folderName);
// Asks for a file and opens it.
void OpenRecFileDialog();
// Opens an existing report-data file in a case window. An Access file is offered for
// import first; the imported copy is what opens.
bool OpenRecFile(const QString& path);
// The business of the open report-data file (0 when it has none); sets CurrentBizAlias.
int ReadCaseBizID();
// Opens the case window on the open file; false when it could not prepare itself.
bool OpenCaseWindow(int bizID, const QString& path, bool isNew);
// The first save of a new file: asks for the final name, moves the file and its
// document folder there. name is the file name without directory (updated);
// isNew is cleared on success. Returns the path (empty when the file was not new), or
// nothing when cancelled or when the move failed (the case then stays where it was,
// complete).
std::optional<QString> SaveNewRecFile(QString& name, bool& isNew);
// "另存为": the open file as last saved and its document folder are copied under a
// name the clerk chooses (the original stays as it was); RecConn, CurrentRecFile and
// the recent-file list follow the copy. Returns the new path, or nothing when
// cancelled or when the copy failed (the clerk was told; the case stays on the
// original).
std::optional<QString> SaveRecFileAs(const QString& currentFile);
// The folder the open and save dialogs of cases start in: the folder of the last case
// opened while it exists, else the folder new cases are made in.
QString LastCaseFolder();
// Deletes a new file that was never saved, and its document folder.
void DiscardNewRecFile(const QString& name, bool isNew);

// Registers the classes every library offers by name and the hooks the case window
// calls; run once at start.
void RegisterProgramClasses();
