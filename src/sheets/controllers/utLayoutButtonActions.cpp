/*
 * Gives a layout button its click action according to its style. BindTextButton removes the old
 * action and installs a lambda, which hands over to one of the helpers before it or to a function
 * declared elsewhere. The lambdas hold button, field and sheet through QPointer, because a click
 * may come after one of them is destroyed, and they test these pointers at the click. The helpers
 * use their plain pointers without testing them, so a new caller must do that test first.
 */
#include "utLayoutButtonActions.h"

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controllers/utOutsideCall.h"
#include "sheets/controls/fmSelect.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utDetailTableField.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHooks.h"

#include <QPointer>

namespace {

using TFieldPtr = QPointer<TCustomField>;
using TSheetPtr = QPointer<TCustomSheet>;
using TButtonPtr = QPointer<TqxDBTextBtn>;

// "setdisplayfield": the clerk chooses which columns of the detail table its grid
// shows; every row keeps the choice in its DisplayField column.
void ChooseDisplayFields(TCustomField* field, TCustomSheet* sheet) {
    IDisplayFieldChooser* chooser = TService<IDisplayFieldChooser>::Get();
    if (!chooser) {
        ShowNotAvailable(QStringLiteral("选择显示字段"));
        return;
    }
    TSheetData* table = field->SheetDataOf();
    if (!table)
        return;
    const std::optional<QString> list =
        chooser->ChooseDisplayFields(sheet->InSheetID(), field->InFieldID, table->DisplayFieldText);
    // No value means nothing was chosen and all stays as it was; an empty string still counts as a
    // choice and is stored.
    if (!list)
        return;
    // Set before the data set is looked at, so the choice reaches the table even when its data set
    // is closed or has no DisplayField column.
    table->DisplayFieldText = *list;
    TDataSet* ds = table->DataSet();
    if (ds && ds->Active() && ds->FindField(QStringLiteral("DisplayField"))) {
        ds->CheckBrowseMode();
        TDisableControls quietControls(*ds);
        // A cursor of its own: the table keeps its row.
        TDataSetPtr rows = ds->Clone(false);
        TSuspendEvents quiet(*rows);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->Edit();
            ForceColumnValue(rows->FindField(QStringLiteral("DisplayField")), *list);
            rows->Post();
        }
        // With no rows nothing was written, so the sheet is not marked as modified.
        if (!ds->IsEmpty())
            sheet->MarkModified(true);
    }
    sheet->SetupGridColumns(field->Control);
}

// Plain values are read once, at the click. What may change during the call is passed as
// callbacks, which hold guarded pointers and ask again each time.
void CallOutsideLibrary(TqxDBTextBtn* button, TCustomField* field, TCustomSheet* sheet) {
    TOutsideCallRequest request;
    request.DLLName = button->DLLName;
    request.ProcName = button->ProcName;
    request.AppInfo = button->AppInfo;
    request.ProgramDir = AppState().Files();
    request.WindowHandle = quintptr(button->window()->effectiveWinId());
    request.RecFile = AppState().CurrentRecFile;
    TCustomSheetCtrl* controller = sheet->SheetCtrl();
    // A sheet without a controller falls back to the user of the session.
    request.UserID = controller ? controller->UserID : AppState().SessionUserID;
    request.RecID = sheet->RecID();
    request.DisplayText = field->GetDisplayText();
    request.InSheetID = sheet->InSheetID();
    TFieldPtr f(field);
    // A destroyed field, a missing column and a null value all give an empty string.
    request.GroupSeniorID = [f] {
        const TDataField* senior = f ? f->GetField(QStringLiteral("GroupSeniorID")) : nullptr;
        return senior && !senior->IsNull() ? senior->AsString() : QString();
    };
    TSheetPtr s(sheet);
    // A sheet that no longer exists answers false.
    request.CanLeave = [s] {
        return s && s->CanLeave();
    };
    QPointer<TCustomSheetCtrl> c(controller);
    request.ReopenAll = [c] {
        if (c)
            c->ReopenAll();
    };
    RunOutsideCall(request);
}

void ShowDocumentRelation(TqxDBTextBtn* button, TCustomField* field, TCustomSheet* sheet) {
    // AppInfo holds the id and the name, parted by a semicolon: "12; Plan" gives 12 and "Plan". A
    // missing or non-numeric id gives 0, a missing name an empty string, and parts after the
    // second are ignored.
    const QStringList parts = button->AppInfo.split(u';');
    TImpDocRelRequest request;
    request.ImpDocID = parts.value(0).trimmed().toInt();
    request.ImpDocName = parts.value(1).trimmed();
    request.RecID = sheet->RecID();
    // Under another kind of controller, or none, BizID, Item and UserID keep the defaults of the
    // request.
    if (auto* controller = qobject_cast<TInSheetCtrl*>(sheet->SheetCtrl())) {
        request.BizID = controller->RecItem.BizID;
        // Points into the controller's own record, so it is valid only as long as the controller
        // lives.
        request.Item = &controller->RecItem;
        request.UserID = controller->UserID;
    }
    request.Caption = button->Caption();
    // An empty field takes the document's name first.
    if (TDataField* column = field->GetField();
        column && column->AsString().isEmpty() && !request.ImpDocName.isEmpty()) {
        TDataSet& ds = column->DataSet();
        // If the data set refuses to edit, the name is not filled in, but the relation still
        // opens.
        if (ds.Edit())
            ForceColumnValue(column, request.ImpDocName);
    }
    OpenImpDocRelation(request);
}

void ChooseParcelCode(TqxDBTextBtn* button, TCustomField* field) {
    // Tested before the form opens, so no choice is asked for that could not be stored.
    if (field->ReadOnly)
        return;
    const std::optional<QString> text = TSelectForm::Choose(button->ProcName, button->window());
    TDataField* column = text ? field->GetField() : nullptr;
    if (!column)
        return;
    TDataSet& ds = column->DataSet();
    if (ds.Edit())
        column->SetValue(*text);
}

} // namespace

// May be called again for the same button. Without a field or a sheet the button is left with no
// action.
void BindTextButton(TqxDBTextBtn* button, TCustomField* field, TCustomSheet* sheet) {
    if (!button)
        return;
    // Cleared first because several paths below install nothing, and the button would otherwise
    // keep its earlier action.
    button->SetClickAction(nullptr);
    if (!field || !sheet)
        return;
    TButtonPtr b(button);
    TFieldPtr f(field);
    TSheetPtr s(sheet);
    auto bound = [b, f, s] {
        return b && f && s;
    };
    const bool detailTable = IsDetailTableKind(field->InFieldTypeID);
    // The style is read here, not at the click, so a later change of style needs a new binding.
    switch (button->qxBtnStyle) {
    case TqxDBTextBtn::qxbsRefresh:
        button->SetClickAction([f] {
            if (f)
                f->ClearAndRecalculate();
        });
        break;
    case TqxDBTextBtn::qxbsImpdata:
        if (detailTable)
            button->SetClickAction([f] {
                if (!f)
                    return;
                // The service is looked up at each click, so it may be registered after the button
                // was bound.
                if (!TService<IDetailTransfer>::Get())
                    ShowNotAvailable(QStringLiteral("导入明细数据"));
                else
                    ImportDetailRows(*f);
            });
        break;
    case TqxDBTextBtn::qxbsExpData:
        if (detailTable)
            button->SetClickAction([f] {
                if (!f)
                    return;
                if (!TService<IDetailTransfer>::Get())
                    ShowNotAvailable(QStringLiteral("导出明细数据"));
                else
                    ExportDetailRows(*f);
            });
        break;
    case TqxDBTextBtn::qxbsCustomEx:
        // Tested before the library names, so this command wins even when DLLName is also filled
        // in. Letter case does not matter: "SetDisplayField" matches too.
        if (button->ProcName.compare(QLatin1String("setdisplayfield"), Qt::CaseInsensitive) == 0)
            button->SetClickAction([bound, f, s] {
                if (bound())
                    ChooseDisplayFields(f, s);
            });
        else if (!button->DLLName.isEmpty() && !button->ProcName.isEmpty()) {
            // A button whose library the program folder does not have cannot work:
            // it is disabled and names the missing file.
            if (OutsideLibraryFile(AppState().Files(), button->DLLName).isEmpty()) {
                button->setEnabled(false);
                button->setToolTip(QStringLiteral("程序目录中没有动态链接库 %1，此功能不可用")
                                       .arg(OutsideLibraryName(button->DLLName)));
                break;
            }
            button->SetClickAction([bound, b, f, s] {
                if (bound())
                    CallOutsideLibrary(b, f, s);
            });
        }
        break;
    case TqxDBTextBtn::qxbsImpDocRel:
        button->SetClickAction([bound, b, f, s] {
            if (bound())
                ShowDocumentRelation(b, f, s);
        });
        break;
    case TqxDBTextBtn::qxbsParcelCode:
        button->SetClickAction([bound, b, f] {
            if (bound())
                ChooseParcelCode(b, f);
        });
        break;
    default:
        // Check and update styles, core queries, custom buttons, advice and template
        // buttons have nothing to do in this program.
        break;
    }
}
