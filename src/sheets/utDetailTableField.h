#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TCustomField;

// The import and export buttons of detail tables (kinds 102 and 116): which fields
// they act on, the file choices with their messages, and the hand-over to the
// detail import and export of the program (registered at start-up).

bool IsDetailTableKind(int fieldTypeId);

// A file chosen for a transfer of detail rows.
struct TDetailTransfer {
    QString Path;
    bool Excel = false; // ".xls"
    bool Gis = false;   // ".gis" (export only)
    // Import: the ini file keeping the column mapping, and its section (the field name).
    QString MappingFile;
    QString MappingSection;
    // Export: "caption=FieldName" for the grid's columns, in grid order.
    QStringList Columns;
};

// The filter both dialogs offer.
QString DetailFileFilter();

// Export: refuses an empty table ("明细表数据为空，无法导出！"), asks for the target,
// confirms overwriting an existing file and deletes it first. Nothing when the field
// is no detail table or the user stops.
std::optional<TDetailTransfer> ChooseDetailExportFile(TCustomField& field);
// Import: asks for the source file; a missing one gives "选择的文件不存在,请重新选择！".
std::optional<TDetailTransfer> ChooseDetailImportFile(TCustomField& field);
// The filter index the import dialog starts on (1 at program start; the last one used).
int DetailImportFilterIndex();

// What the detail import and export of the program do with a chosen file.
using TDetailTransferHook = std::function<void(TCustomField& field, const TDetailTransfer& transfer)>;
void SetDetailExportHook(TDetailTransferHook hook);
void SetDetailImportHook(TDetailTransferHook hook);
// Whether the program has registered the export and the import.
bool HasDetailExportHook();
bool HasDetailImportHook();
// The button actions: choose, then hand over (nothing without a registered hook).
void ExportDetailRows(TCustomField& field);
void ImportDetailRows(TCustomField& field);
