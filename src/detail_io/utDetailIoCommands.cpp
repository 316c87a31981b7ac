/*
 * Runs the import and export commands of a detail table, from the file dialog to the transfer
 * itself. An import picks its reader by the file's extension, puts candidates and saved choices
 * into a settings dialog and hands the accepted settings to TDetailImporter. An export first
 * settles the target file and its columns, then leaves the rest to the export dialog.
 * RegisterDetailIo offers both through the IDetailTransfer service.
 */
#include "utDetailIoCommands.h"

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "detail_io/fmExpDetail.h"
#include "detail_io/fmImpDetailFromExcel.h"
#include "detail_io/fmImpDetailFromText.h"
#include "detail_io/utDelimitedText.h"
#include "detail_io/utDetailImport.h"
#include "detail_io/utSpreadsheet.h"
#include "platform/fmProgress.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utDetailTableField.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Returned by reference so that ImportDetailCommand can assign to it; the value lasts until the
// program ends and starts at 1, the text filter.
int& ImportFilterIndex() {
    static int index = 1;
    return index;
}

// Lower case lets "A.XLS" compare equal to "xls"; only the part after the last dot counts.
QString Suffix(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// Without a control the active window is used, which may be null; the dialog then has no parent.
QWidget* DialogParent(const TCustomField& field) {
    if (field.Control)
        return field.Control->window();
    return QApplication::activeWindow();
}

// Saves the confirmed settings; the import goes on when they cannot be kept.
void SaveSettings(const TDetailImportSettings& settings, const QString& iniFile, const QString& section,
                  bool text) {
    QString error;
    if (!settings.Write(iniFile, section, text, &error))
        ShowWarning(QStringLiteral("导入配置不能保存到%1：%2").arg(QFileInfo(iniFile).fileName(), error));
}

// The file is loaded before the dialog opens, because the dialog needs its lines and encoding. The
// same lines are then imported, so the file is not read a second time.
void ImportText(TCustomField& field, const QString& path) {
    TTextFile file;
    if (!file.Load(path)) {
        Prompter().Message(TMsgKind::Error, QStringLiteral("文件正在使用\n%1").arg(file.Error),
                           TMsgButtons::Ok, QStringLiteral("错误"));
        return;
    }
    const QString iniFile = AppState().Files().SettingsFile(QStringLiteral("InSheetImpText.ini"));
    TDetailImportSettings settings;
    settings.Columns = TDetailImportSettings::CandidateColumns(field);
    // The result is not needed: when no section has been saved yet, the dialog starts from the
    // defaults.
    settings.Read(iniFile, field.InFieldName, true);
    TImpDetailFromTextForm form(file.Lines, file.EncodingName(), DialogParent(field));
    form.SetSettings(settings);
    // Cancelling leaves both the saved settings and the table untouched.
    if (form.exec() != QDialog::Accepted)
        return;
    settings = form.Settings();
    SaveSettings(settings, iniFile, field.InFieldName, true);
    TDetailImporter(field).ImportText(file.Lines, settings);
}

void ImportSpreadsheet(TCustomField& field, const QString& path) {
    ShowWaitWindow();
    SetWaitText(QStringLiteral("正在打开EXCEL文件......"));
    std::optional<TSpreadsheet> book;
    QString error;
    // The exception is caught here so that the wait window is closed before the warning is shown;
    // book stays empty only in that case.
    try {
        book = TSpreadsheet::Load(path);
    } catch (const EQxError& e) {
        error = e.Message();
    }
    CloseWaitWindow();
    if (!book) {
        ShowWarning(error);
        return;
    }
    const QString iniFile = AppState().Files().SettingsFile(QStringLiteral("InSheetImpExcel.ini"));
    TDetailImportSettings settings;
    settings.Columns = TDetailImportSettings::CandidateColumns(field);
    settings.Read(iniFile, field.InFieldName, false);
    TImpDetailFromExcelForm form(book->SheetNames(), DialogParent(field));
    form.SetSettings(settings);
    if (form.exec() != QDialog::Accepted)
        return;
    settings = form.Settings();
    SaveSettings(settings, iniFile, field.InFieldName, false);
    // The sheet number comes from the form and is not part of the saved settings, so the form must
    // still exist here.
    TDetailImporter(field).ImportSheet(*book, form.SheetIndex(), settings);
}

} // namespace

QString DetailFileFilter() {
    return QStringLiteral("文本文件(*.txt)|*.txt|Excel文件(*.xls)|*.xls|Excel文件(*.xlsx)|*.xlsx|"
                          "GIS文件(*.gis)|*.gis|所有文件(*.*)|*.*");
}

int DetailImportFilterIndex() {
    return ImportFilterIndex();
}

bool IsSpreadsheetFile(const QString& path) {
    const QString suffix = Suffix(path);
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx");
}

// Does nothing for a field that is not a detail table or has no data set. The chosen extension
// alone decides the reader: xls and xlsx go to the spreadsheet import, and any other file is read
// as text.
void ImportDetailCommand(TCustomField& field) {
    if (!IsDetailTableKind(field.InFieldTypeID) || !field.DataSetOf())
        return;
    QString path;
    // Asks again until an existing file is chosen; cancelling is the way out without one.
    for (;;) {
        TFileDialogOptions options;
        options.Filter = DetailFileFilter();
        options.FilterIndex = ImportFilterIndex();
        const std::optional<QString> chosen = Prompter().OpenFileName(options);
        if (!chosen || chosen->isEmpty())
            return;
        if (QFileInfo(*chosen).isFile()) {
            path = *chosen;
            break;
        }
        ShowWarning(QStringLiteral("选择的文件不存在,请重新选择！"));
    }
    const QString suffix = Suffix(path);
    // Positions in DetailFileFilter count from 1: xls is 2 and xlsx 3. Any other extension, gis
    // included, brings the text filter up next time.
    ImportFilterIndex() = suffix == QLatin1String("xls") ? 2 : suffix == QLatin1String("xlsx") ? 3 : 1;
    if (IsSpreadsheetFile(path))
        ImportSpreadsheet(field, path);
    else
        ImportText(field, path);
}

// Gives no target when the table has no rows, the clerk cancels or declines to overwrite, or the
// old file cannot be deleted. No rows are written here; when a target is returned, an earlier file
// at its path has already been removed.
std::optional<TDetailExportTarget> ChooseDetailExportFile(TCustomField& field) {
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
    TDetailExportTarget target;
    target.Path = *chosen;
    target.Spreadsheet = IsSpreadsheetFile(*chosen);
    // Workbooks are written in the .xlsx format; an .xls name would make spreadsheet
    // programs complain that the content does not match the extension.
    if (Suffix(*chosen) == QLatin1String("xls")) {
        target.RenamedFrom = *chosen;
        // Adding the letter turns "list.xls" into "list.xlsx"; RenamedFrom keeps the chosen name
        // for the export dialog and otherwise stays as it was.
        target.Path = *chosen + u'x';
    }
    // Tests the final path, so choosing "list.xls" asks about an existing "list.xlsx".
    if (QFileInfo::exists(target.Path)) {
        if (!AskYesNo(QStringLiteral("指定文件已经存在，是否覆盖已有文件？")))
            return std::nullopt;
        if (!QFile::remove(target.Path)) {
            ShowError(QStringLiteral("删除文件失败，请检查该文件是否正在使用或其属性为只读！"));
            return std::nullopt;
        }
    }
    // The grid's columns with their captions, else the table's labelled columns.
    if (auto* grid = qobject_cast<Layout::TDBGrid*>(field.Control.data()); grid && !grid->Columns.empty()) {
        // Keeps the grid's order and drops hidden columns and those the table lacks. If that drops
        // all of them, the list stays empty, since the other branch serves only a missing grid or
        // one without columns.
        for (const Layout::TDBGridColumn& column : grid->Columns)
            if (column.Visible && rows->FindField(column.FieldName))
                target.Columns << TExportColumn{
                    column.TitleCaption.isEmpty() ? column.FieldName : column.TitleCaption, column.FieldName};
    } else {
        // Also used when the field's control is not a grid; a Tag of 1 selects the columns.
        for (int i = 0; i < rows->FieldCount(); ++i)
            if (const TDataField* f = rows->Field(i); f->Tag() == 1)
                target.Columns << TExportColumn{f->DisplayLabel(), f->FieldName()};
    }
    return target;
}

void ExportDetailCommand(TCustomField& field) {
    const std::optional<TDetailExportTarget> target = ChooseDetailExportFile(field);
    TDataSet* rows = field.DataSetOf();
    if (!target || !rows)
        return;
    // Taken before the dialog works on the rows, so that the clerk's current row can be found
    // again afterwards.
    const TBookmark position = rows->GetBookmark();
    {
        // The inner block ends the form and then this guard before the bookmark is used.
        TDisableControls quiet(*rows);
        TExpDetailForm form(*rows, target->Columns, target->Path, target->Spreadsheet, target->RenamedFrom,
                            DialogParent(field));
        form.exec();
    }
    // The bookmark is tested first because its row may no longer be there; the table then stays
    // where it is.
    if (rows->BookmarkValid(position))
        rows->GotoBookmark(position);
}

void RegisterDetailIo() {
    class TTransfer : public IDetailTransfer {
    public:
        void ExportRows(TCustomField& field) override { ExportDetailCommand(field); }
        void ImportRows(TCustomField& field) override { ImportDetailCommand(field); }
    };
    // Static, so the address given to the service stays valid after this function returns; a
    // second call sets the same object again.
    static TTransfer transfer;
    TService<IDetailTransfer>::Set(&transfer);
}
