/*
 * Lets the user pick a file for a detail table's rows and hands the transfer itself to a
 * registered hook. The choosers check the field kind, ask for the path and describe the job in a
 * TDetailTransfer; nullopt means there is nothing to do. ExportDetailRows and ImportDetailRows
 * then pass field and description to the hook, if one is set. The hooks and the last import filter
 * are shared by all fields.
 */
#include "utDetailTableField.h"

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "platform/qxPrompter.h"
#include "sheets/qxDBGrid.h"
#include "sheets/utCustomField.h"
#include "sheets/utSheetHost.h"

#include <QFile>
#include <QFileInfo>

namespace {

int& ImportFilterIndex() {
    static int index = 1;
    return index;
}

// Being local to a function, the hook is constructed on first use, so it can be set however early
// the caller runs.
TDetailTransferHook& ExportHook() {
    static TDetailTransferHook hook;
    return hook;
}

TDetailTransferHook& ImportHook() {
    static TDetailTransferHook hook;
    return hook;
}

// Returns the 1-based position in DetailFileFilter, so both must change together: "A.XLS" gives 2,
// an unknown suffix 4.
int FilterIndexOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return 1;
    if (suffix == QLatin1String("xls"))
        return 2;
    if (suffix == QLatin1String("gis"))
        return 3;
    return 4;
}

} // namespace

bool IsDetailTableKind(int fieldTypeId) {
    return fieldTypeId == fkDetailTable || fieldTypeId == fkDetailTable2;
}

QString DetailFileFilter() {
    return QStringLiteral(
        "文本文件(*.txt)|*.txt|Excel文件(*.xls)|*.xls|GIS文件(*.gis)|*.gis|所有文件(*.*)|*.*");
}

int DetailImportFilterIndex() {
    return ImportFilterIndex();
}

std::optional<TDetailTransfer> ChooseDetailExportFile(TCustomField& field) {
    if (!IsDetailTableKind(field.InFieldTypeID))
        return std::nullopt;
    TDataSet* rows = field.DataSetOf();
    if (!rows || !rows->Active() || rows->IsEmpty()) {
        ShowError(QStringLiteral("明细表数据为空，无法导出！"));
        return std::nullopt;
    }
    TFileDialogOptions options;
    options.Filter = DetailFileFilter();
    options.DefaultExt = QStringLiteral("txt");
    const std::optional<QString> chosen = Prompter().SaveFileName(options);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(*chosen)) {
        if (!AskYesNo(QStringLiteral("指定文件已经存在，是否覆盖已有文件？")))
            return std::nullopt;
        // The old file is removed before the hook runs, so the hook starts with no file at that
        // path.
        if (!QFile::remove(*chosen)) {
            ShowError(QStringLiteral("删除文件失败，请检查该文件是否正在使用或其属性为只读！"));
            return std::nullopt;
        }
    }
    TDetailTransfer transfer;
    transfer.Path = *chosen;
    const QString suffix = QFileInfo(*chosen).suffix().toLower();
    transfer.Excel = suffix == QLatin1String("xls");
    transfer.Gis = suffix == QLatin1String("gis");
    // The grid's columns with their captions, else the table's labelled columns.
    if (auto* grid = qobject_cast<Layout::TDBGrid*>(field.Control.data()); grid && !grid->Columns.empty()) {
        // Each entry reads caption=field, such as "Name=FName". Hidden columns and columns without
        // a field in the rows are left out.
        for (const Layout::TDBGridColumn& column : grid->Columns)
            if (column.Visible && rows->FindField(column.FieldName))
                transfer.Columns << column.TitleCaption + u'=' + column.FieldName;
    } else {
        for (int i = 0; i < rows->FieldCount(); ++i)
            if (const TDataField* f = rows->Field(i); f->Tag() == 1)
                transfer.Columns << f->DisplayLabel() + u'=' + f->FieldName();
    }
    return transfer;
}

std::optional<TDetailTransfer> ChooseDetailImportFile(TCustomField& field) {
    if (!IsDetailTableKind(field.InFieldTypeID))
        return std::nullopt;
    TFileDialogOptions options;
    options.Filter = DetailFileFilter();
    const std::optional<QString> chosen = Prompter().OpenFileName(options);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // Remembered before the file is checked, so a path that is then refused still changes the
    // filter index.
    ImportFilterIndex() = FilterIndexOf(*chosen);
    if (!QFileInfo(*chosen).isFile()) {
        ShowError(QStringLiteral("选择的文件不存在,请重新选择！"));
        return std::nullopt;
    }
    TDetailTransfer transfer;
    transfer.Path = *chosen;
    // Only xls selects the Excel mapping; other suffixes, gis included, use the text one.
    transfer.Excel = QFileInfo(*chosen).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    transfer.MappingFile = AppState().ProgramFile(transfer.Excel ? QStringLiteral("InSheetImpExcel.ini")
                                                                 : QStringLiteral("InSheetImpText.ini"));
    // The section is named after the field, so one mapping file can serve several detail tables.
    transfer.MappingSection = field.InFieldName;
    return transfer;
}

// Replaces the previous hook; an empty one makes HasDetailExportHook false again.
void SetDetailExportHook(TDetailTransferHook hook) {
    ExportHook() = std::move(hook);
}

void SetDetailImportHook(TDetailTransferHook hook) {
    ImportHook() = std::move(hook);
}

bool HasDetailExportHook() {
    return bool(ExportHook());
}

bool HasDetailImportHook() {
    return bool(ImportHook());
}

void ExportDetailRows(TCustomField& field) {
    if (const auto transfer = ChooseDetailExportFile(field); transfer && ExportHook())
        ExportHook()(field, *transfer);
}

void ImportDetailRows(TCustomField& field) {
    // Reached only with a chosen file and a hook; a cancelled or refused choice ends the import
    // before this call.
    if (const auto transfer = ChooseDetailImportFile(field); transfer && ImportHook())
        ImportHook()(field, *transfer);
}
