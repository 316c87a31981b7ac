// The layout side of a sheet: building the stored layout on the host, the binding pass
// that connects the layout's controls to tables and fields, the optional grid columns
// and the read-only state of the controls of versioned sheets.

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/controllers/utLayoutButtonActions.h"
#include "sheets/controllers/utPlainLayout.h"
#include "sheets/controllers/utQxButtonActions.h"
#include "sheets/controls/qxButton.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavBtn.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utFormBuilder.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace {

// Dynamic property: the read-only state a field control had right after binding, to
// which it returns when a versioned sheet becomes editable again.
const char* const kBoundReadOnly = "qxBoundReadOnly";

// The four buttons a navigator of a read-only table keeps.
constexpr int kBrowseButtons =
    (1 << Layout::nbFirst) | (1 << Layout::nbPrior) | (1 << Layout::nbNext) | (1 << Layout::nbLast);

bool EditingStyle(const TqxDBNavBtn* button) {
    switch (button->qxBtnStyle()) {
    case TqxDBNavBtn::qxbsAppend:
    case TqxDBNavBtn::qxbsDelete:
    case TqxDBNavBtn::qxbsEdit:
    case TqxDBNavBtn::qxbsClear:
        return true;
    default:
        return false;
    }
}

// Hands a data source to a control; navigator buttons follow their table from then on.
void SetSource(QWidget* control, TDataSource* source) {
    SetControlDataSource(control, source);
    if (auto* button = qobject_cast<TqxDBNavBtn*>(control))
        button->SetDataSource(source);
}

bool LayoutControlReadOnly(const QWidget* control) {
    if (auto* grid = qobject_cast<const Layout::TDBGrid*>(control))
        return grid->ReadOnly;
    if (auto* image = qobject_cast<const Layout::TDBImage*>(control))
        return image->ReadOnly;
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->isReadOnly();
    if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QCheckBox*>(control))
        return !control->isEnabled();
    return false;
}

// The control of a field whose column the case file lacks: read-only and never
// focused, so that nothing can be typed into it only to be lost, and its tool tip
// says why.
void ShowColumnMissing(QWidget* control, const TCustomField* field) {
    SetLayoutControlReadOnly(control, true);
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QPlainTextEdit*>(control) &&
        !qobject_cast<QTextEdit*>(control))
        control->setEnabled(false);
    control->setFocusPolicy(Qt::NoFocus);
    control->setToolTip(field->ColumnMissingReason());
    control->setProperty(kBoundReadOnly, true);
}

} // namespace

void SetLayoutControlReadOnly(QWidget* control, bool readOnly) {
    if (!control)
        return;
    if (qobject_cast<Layout::TDBGrid*>(control)) {
        SetGridReadOnly(control, readOnly);
    } else if (auto* image = qobject_cast<Layout::TDBImage*>(control)) {
        image->ReadOnly = readOnly;
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setReadOnly(readOnly);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setReadOnly(readOnly);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setReadOnly(readOnly);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (auto* db = qobject_cast<Layout::TDBComboBox*>(control))
            db->ReadOnly = readOnly;
        else if (auto* lookup = qobject_cast<Layout::TDBLookupComboBox*>(control))
            lookup->ReadOnly = readOnly;
        combo->setEnabled(!readOnly);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (auto* db = qobject_cast<Layout::TDBCheckBox*>(control))
            db->ReadOnly = readOnly;
        check->setEnabled(!readOnly);
    }
}

// ---- layout ------------------------------------------------------------------------

void TInSheet::LoadLayout() {
    if (Host) {
        TWaitCursor wait;
        const bool updates = Host->updatesEnabled();
        Host->setUpdatesEnabled(false);
        QString damage;
        try {
            TFormBuilder builder(Host, InSheetID());
            if (LayoutMode == 0) {
                if (!ContentStream.isEmpty())
                    builder.LoadComponentSequence(ContentStream);
            } else {
                builder.LoadContainerStreams(ContentStream, ScriptStream);
            }
            LayoutErrors = builder.Errors();
            if (!builder.StreamErrors().isEmpty())
                damage = builder.StreamErrors().first();
            else if (!ContentStream.isEmpty() && builder.Controls().isEmpty())
                damage = QStringLiteral("其中没有可以显示的控件");
        } catch (const EQxError& e) {
            LayoutErrors << e.Message();
            damage = e.Message();
        }
        if (!damage.isEmpty()) {
            // What could be read of a damaged layout may miss controls, required ones
            // among them: the sheet shows all its fields plainly instead, and the clerk
            // hears why once.
            FLayoutDamaged = true;
            for (QWidget* child : Host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                delete child;
            ShowWarning(QStringLiteral(
                            "表单[%1]的界面定义已损坏：%2\n表单的字段按简单的格式显示，可以照常填写和保存。")
                            .arg(SheetName(), damage));
        }
        QPalette palette = Host->palette();
        palette.setColor(QPalette::Window, FormColor);
        Host->setPalette(palette);
        Host->setAutoFillBackground(true);
        Host->setUpdatesEnabled(updates);
    }
    TCustomSheet::LoadLayout();
}

void TInSheet::BuildPlainLayout() {
    if (!Host)
        return;
    TFormBuilder builder(Host, InSheetID());
    QList<TCustomField*> fields;
    for (int i = 0; i < FieldCount(); ++i)
        fields << Field(i);
    builder.LoadComponentSequence(PlainLayout(fields));
}

// ---- binding pass ------------------------------------------------------------------

void TCustomSheet::BindControls(QWidget* parent) {
    if (!parent)
        return;
    for (QWidget* child : LayoutChildren(parent)) {
        TLayoutControl* control = LayoutControl(child);
        if (!control)
            continue;
        // A DB control grid is bound before the controls on its panel, which show
        // the grid's records.
        const bool ctrlGrid = qobject_cast<Layout::TDBCtrlGrid*>(child) != nullptr;
        if (ctrlGrid)
            BindControl(child);
        if (control->IsWindowed() && !LayoutChildren(child).isEmpty())
            BindControls(child);
        if (!ctrlGrid)
            BindControl(child);
    }
}

// The table a control on a DB control grid's panel edits: the grid's. A grid the
// layout did not bind itself takes the table of the first field control on its panel.
TDataSource* TCustomSheet::CtrlGridSource(QWidget* panelChild, TCustomField* field) {
    auto* panel = qobject_cast<Layout::TDBCtrlPanel*>(panelChild->parentWidget());
    auto* grid = panel ? qobject_cast<Layout::TDBCtrlGrid*>(panel->parentWidget()) : nullptr;
    if (!grid)
        return nullptr;
    if (TDataSource* source = ControlDataSource(grid))
        return source;
    TSheetData* table = field ? field->SheetDataOf() : nullptr;
    TDataSource* source = table ? table->DataSource() : nullptr;
    if (source)
        SetSource(grid, source);
    return source;
}

void TCustomSheet::BindControl(QWidget* child) {
    TLayoutControl* control = LayoutControl(child);
    const int tag = control->Tag;
    TCustomField* field = tag != 0 ? FindFieldByID(tag) : nullptr;
    if (qobject_cast<Layout::TOleContainer*>(child) && field) {
        field->AttachControl(child);
        if (field->ColumnMissing())
            ShowColumnMissing(child, field);
    }
    if (auto* commandButton = qobject_cast<TqxButton*>(child))
        BindqxButton(commandButton, this);
    if (!control->HasDataSource())
        return;
    auto* navigator = qobject_cast<Layout::TDBNavigator*>(child);
    auto* navButton = qobject_cast<TqxDBNavBtn*>(child);
    auto* textButton = qobject_cast<TqxDBTextBtn*>(child);
    if (navigator)
        navigator->SetVisibleButtons(navigator->VisibleButtons() & ~(1 << Layout::nbRefresh));

    if (tag == 1) {
        // Bound to the sheet's main table.
        TSheetData* main = MainSheetData();
        SetSource(child, main ? main->DataSource() : nullptr);
        if (qobject_cast<Layout::TDBGrid*>(child) && (IsReadOnly() || SheetTypeID() == 2))
            SetGridReadOnly(child, true);
        if (navigator && IsReadOnly())
            navigator->SetVisibleButtons(navigator->VisibleButtons() & kBrowseButtons);
        if (navButton && IsReadOnly() && EditingStyle(navButton)) {
            // Like the navigator of a read-only sheet: only moving is left.
            SetSource(child, nullptr);
            child->setEnabled(false);
        }
        return;
    }
    if (!field) {
        // A control on a DB control grid's panel that names a column but no field
        // still shows and edits the grid's records.
        if (qobject_cast<Layout::TDBCtrlPanel*>(child->parentWidget()) && control->DataLink() &&
            !control->DataLink()->DataField.isEmpty())
            SetSource(child, CtrlGridSource(child, nullptr));
        return;
    }
    if (textButton) {
        textButton->setEnabled(!field->ReadOnly);
        BindTextButton(textButton, field, this);
    }
    if (field->InFieldTypeID == fkBrowse || field->InFieldTypeID == fkBrowseDetail) {
        field->AttachControl(child);
        child->setProperty(kBoundReadOnly, true);
        return;
    }
    try {
        if (qobject_cast<Layout::TDBCtrlPanel*>(child->parentWidget())) {
            SetSource(child, CtrlGridSource(child, field));
        } else {
            TSheetData* table = field->SheetDataOf();
            SetSource(child, table ? table->DataSource() : nullptr);
        }
        if (navigator) {
            // A detail table without an editable column is only moved through.
            const bool editable =
                std::any_of(FFields.cbegin(), FFields.cend(), [field](const TCustomField* f) {
                    return f && f->SeniorInFieldID == field->InFieldID && !f->ReadOnly;
                });
            if (!editable)
                navigator->SetVisibleButtons(navigator->VisibleButtons() & kBrowseButtons);
        }
        if (control->IsWindowed() && !navigator && !navButton && !textButton) {
            field->AttachControl(child);
            child->setProperty(kBoundReadOnly, LayoutControlReadOnly(child));
        }
    } catch (const EQxError&) {
        SetSource(child, nullptr);
        child->setEnabled(false);
    }
    if (!navigator && !navButton && field->ColumnMissing())
        ShowColumnMissing(child, field);
    if (navButton && EditingStyle(navButton) && field->ReadOnly) {
        SetSource(child, nullptr);
        child->setEnabled(false);
    }
}

// ---- grid columns ------------------------------------------------------------------

void TCustomSheet::SetupGridColumns(QWidget* parent) {
    if (!parent)
        return;
    if (qobject_cast<Layout::TDBGrid*>(parent)) {
        SetupGrid(parent);
        return;
    }
    for (QWidget* child : LayoutChildren(parent)) {
        if (qobject_cast<Layout::TDBGrid*>(child))
            SetupGrid(child);
        else if (!LayoutChildren(child).isEmpty())
            SetupGridColumns(child);
    }
}

void TCustomSheet::SetupGrid(QWidget* gridWidget) {
    auto* grid = qobject_cast<Layout::TDBGrid*>(gridWidget);
    if (!grid || grid->Tag == 1 || !FController)
        return;
    TDataSource* source = ControlDataSource(grid);
    TSheetData* table = nullptr;
    for (int i = 0; source && i < FController->SheetDataCount(); ++i)
        if (TSheetData* d = FController->SheetData(i); d && d->DataSource() == source)
            table = d;
    TDataSet* ds = table ? table->DataSet() : nullptr;
    // Only tables that keep a column choice per row have optional columns; elsewhere a
    // grid's read-only columns are simply read-only.
    TDataField* choice = ds && ds->Active() ? ds->FindField(QStringLiteral("DisplayField")) : nullptr;
    if (!choice)
        return;
    if (table->OptionalColumns.isEmpty()) {
        QStringList optional;
        for (Layout::TDBGridColumn& column : grid->Columns)
            if (column.ReadOnly && !column.FieldName.isEmpty()) {
                optional << column.FieldName;
                column.ReadOnly = false;
            }
        table->OptionalColumns = optional.join(u',');
    }
    if (!ds->IsEmpty())
        table->DisplayFieldText = choice->IsNull() ? QString() : choice->AsString();
    QSet<QString> shown;
    for (const QString& id : table->DisplayFieldText.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int fieldId = id.trimmed().toInt(&ok);
        if (TCustomField* f = ok ? FindFieldByID(fieldId) : nullptr)
            shown.insert(f->InFieldName.toLower());
    }
    QSet<QString> optional;
    for (const QString& name : table->OptionalColumns.split(u',', Qt::SkipEmptyParts))
        optional.insert(name.trimmed().toLower());
    for (Layout::TDBGridColumn& column : grid->Columns) {
        const QString name = column.FieldName.toLower();
        if (shown.contains(name))
            column.Visible = true;
        else if (optional.contains(name))
            column.Visible = false;
    }
    RefreshGridColumns(grid);
}

// ---- editability -------------------------------------------------------------------

void TCustomSheet::ApplyEditableToControls() {
    for (TCustomField* f : FFields) {
        if (!f || !f->Control || f->InFieldTypeID == fkBrowse || f->InFieldTypeID == fkBrowseDetail)
            continue;
        QWidget* control = f->Control;
        const bool bound = control->property(kBoundReadOnly).toBool();
        SetLayoutControlReadOnly(control, !FEditable || bound || f->ReadOnly);
    }
    // Typing into an old version never starts an edit of its rows.
    for (TSheetData* d : SheetDatas())
        if (d->DataSource())
            d->DataSource()->SetAutoEdit(FEditable);
}
