#pragma once

#include "detail_io/utDetailExport.h"

#include <QString>
#include <optional>

class TCustomField;

// The commands of the import and export buttons of detail tables (layout button
// styles qxbsImpdata and qxbsExpData) and their file choices.

// The filter both file dialogs offer.
QString DetailFileFilter();
// The filter the import dialog starts on: 1 at program start, then the kind of the
// previous import (1 text, 2 .xls, 3 .xlsx).
int DetailImportFilterIndex();

// Whether a file is read as a workbook (".xls" or ".xlsx", letter case aside).
bool IsSpreadsheetFile(const QString& path);

// The import: the open dialog until an existing file is chosen ("选择的文件不存在,
// 请重新选择！" otherwise), the settings dialog of the file's kind with the table's
// saved settings, the settings saved, then the rows imported.
void ImportDetailCommand(TCustomField& field);

// Where an export goes, as the clerk chose it.
struct TDetailExportTarget {
    QString Path;
    bool Spreadsheet = false;
    QString RenamedFrom; // the .xls name chosen, when the workbook goes to .xlsx instead
    QList<TExportColumn> Columns;
};
// Refuses an empty table ("明细表数据为空，无法导出！"), asks for the target (an .xls
// name becomes .xlsx: workbooks are written in that format), confirms overwriting an
// existing file and deletes it first. Nothing when the field is no detail table or
// the clerk stops.
std::optional<TDetailExportTarget> ChooseDetailExportFile(TCustomField& field);
// The export: the target, then the export window.
void ExportDetailCommand(TCustomField& field);

// Gives the detail-table buttons of the sheets this import and export.
void RegisterDetailIo();
