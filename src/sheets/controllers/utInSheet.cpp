/*
 * Runs one input sheet: builds it on first activation, calculates its fields, and checks and saves
 * what was typed. SetActive loads in a fixed order of layout, fields, binding and calculation,
 * because binding needs both controls and fields. The Calculated flag of a field steers
 * calculation, so that dependencies come first and circles end. MarkModified passes the modified
 * state on to the controller's count and, while the sheet is active, to its save command. Tables
 * are found in the controller's list by their Sheet pointer, while fields are owned and deleted
 * here.
 */
#include "utInSheet.h"

#include "data/utDataSet.h"
#include "data/utDocLoaders.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "platform/utLayoutGraphics.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utFieldFactory.h"
#include "sheets/fields/utFileField.h"
#include "sheets/fields/utSheetData.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace {

// Stored colour values of the button face and the button text.
constexpr qint64 kBtnFace = -16777201;
constexpr qint64 kBtnText = -16777198;

} // namespace

// ---- TCustomSheet ------------------------------------------------------------------

TCustomSheet::TCustomSheet(TCustomSheetCtrl* controller, const QString& name)
    : QObject(controller), FController(controller), FSheetName(name) {
    FormColor = LayoutGraphics::ToQColor(kBtnFace);
    FFieldBackColor = LayoutGraphics::ToQColor(kBtnFace);
    FFieldForeColor = LayoutGraphics::ToQColor(kBtnText);
}

TCustomSheet::~TCustomSheet() {
    // The fields go first (they let go of their controls and tables), then the
    // controls the layout put on the host.
    const QList<TCustomField*> fields = FFields;
    // The list is emptied before the fields are deleted, so a field that looks at its sheet while
    // being destroyed finds no half-deleted neighbours.
    FFields.clear();
    qDeleteAll(fields);
    // Host is a guarded pointer, null if the window has already destroyed it together with its
    // controls. Deleting the direct children takes their own children along.
    if (FLoaded && Host) {
        const QList<QWidget*> controls = Host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        qDeleteAll(controls);
    }
    // Tables outlive their sheet only while the controller is being freed.
    if (FController)
        for (int i = 0; i < FController->SheetDataCount(); ++i)
            if (TSheetData* d = FController->SheetData(i); d && d->Sheet == this)
                d->Sheet = nullptr;
}

ISheetController* TCustomSheet::Controller() const {
    return FController;
}

TCustomField* TCustomSheet::Field(int index) const {
    return index >= 0 && index < FFields.size() ? FFields.at(index) : nullptr;
}

void TCustomSheet::SetFieldColors(const QColor& back, const QColor& fore) {
    FFieldBackColor = back.isValid() ? back : LayoutGraphics::ToQColor(kBtnFace);
    FFieldForeColor = fore.isValid() ? fore : LayoutGraphics::ToQColor(kBtnText);
}

// The controller's count moves only when the flag flips, so repeated calls do not distort it. The
// command is set even without a flip, which is how SetActive hands it to the sheet just shown.
void TCustomSheet::MarkModified(bool modified) {
    if (modified != FModified) {
        FModified = modified;
        if (FController)
            FController->SetModifiedCount(FController->ModifiedCount() + (modified ? 1 : -1));
    }
    if (FActive && FController) {
        // The command may outlive the sheet, so it holds a guarded pointer and does nothing once
        // the sheet is gone.
        QPointer<TCustomSheet> self(this);
        FController->SetCommand(
            cmdSaveSheet, true,
            [self] {
                if (self)
                    self->CanLeave();
            },
            FModified);
    }
}

// Before the layout is loaded there are no controls to change, so just the flag is kept.
void TCustomSheet::SetEditable(bool editable) {
    FEditable = editable;
    if (FLoaded)
        ApplyEditableToControls();
}

// ---- virtual operations ------------------------------------------------------------

void TCustomSheet::LoadLayout() {
    // FLoaded keeps SetActive from loading again. An override that reads the streams must do so
    // before calling this, since clear and squeeze drop their contents and memory.
    FLoaded = true;
    ContentStream.clear();
    ContentStream.squeeze();
    ScriptStream.clear();
    ScriptStream.squeeze();
}

void TCustomSheet::CalculateAll() {
    const QList<TCustomField*> fields = FFields;
    for (TCustomField* f : fields)
        if (f && !f->Calculated)
            CalculateWithDependencies(f);
    for (TCustomField* f : fields)
        if (f)
            f->RunAppendOperations(QStringLiteral("OnChange"));
    // Fields of other sheets that this sheet's fields update (those sheets must be
    // loaded to have them).
    if (!FController)
        return;
    for (TCustomField* f : fields) {
        if (!f || f->UpdateField.isEmpty())
            continue;
        // Each pair is field=sheet: on sheet 2, "31=7;40=2" recalculates field 31 of sheet 7 and
        // skips 40, which belongs to this sheet. The target is recalculated even if its flag is
        // set, its dependencies only if theirs is not.
        for (const QString& pair : f->UpdateField.split(u';', Qt::SkipEmptyParts)) {
            const int eq = pair.indexOf(u'=');
            if (eq < 0)
                continue;
            const int fieldId = pair.left(eq).trimmed().toInt();
            const int sheetId = pair.mid(eq + 1).trimmed().toInt();
            if (sheetId == InSheetID())
                continue;
            const int index = FController->SheetIndexByID(sheetId);
            TCustomSheet* other = index < 0 ? nullptr : FController->SheetAt(index);
            if (TCustomField* target = other ? other->FindFieldByID(fieldId) : nullptr)
                other->CalculateWithDependencies(target);
        }
    }
}

TCustomField* TCustomSheet::CreateField(const QString& className, const QString& name) {
    TFieldClassRegistry& registry = TFieldClassRegistry::Instance();
    if (registry.ClassNames().isEmpty())
        RegisterFieldClasses();
    TCustomField* field = registry.Create(className, this);
    if (!field)
        field = new TCustomField(this);
    field->Sheet = this;
    field->InFieldName = name;
    FFields.append(field);
    return field;
}

QString TCustomSheet::Validate() {
    return QString();
}

void TCustomSheet::Save() {}

void TCustomSheet::RecalculateList(bool mainRecord, const QString& list) {
    if (FController)
        FController->RecalculateFields(mainRecord, list);
}

void TCustomSheet::DispatchOperation(const QString& name, const QString& list, const QVariant& value) {
    if (FController)
        FController->DispatchOperation(name, list, value);
}

void TCustomSheet::AppendGroupRecord(int groupSeniorId) {
    TSheetData* main = MainSheetData();
    TDataSet* ds = main ? main->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    try {
        if (!ds->Append())
            return;
        // With a negative id the new row is left unposted.
        if (groupSeniorId >= 0) {
            ForceColumnValue(ds->FindField(QStringLiteral("GroupSeniorID")), groupSeniorId);
            ds->Post();
        }
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

// ---- other operations --------------------------------------------------------------

TCustomField* TCustomSheet::FieldByDescription(const QString& name, int seniorId) const {
    for (TCustomField* f : FFields)
        if (f && f->InFieldName.compare(name, Qt::CaseInsensitive) == 0 &&
            (seniorId == 0 || f->SeniorInFieldID == seniorId))
            return f;
    return nullptr;
}

QList<TSheetData*> TCustomSheet::SheetDatas() const {
    QList<TSheetData*> tables;
    if (!FController)
        return tables;
    const ISheetHost* self = this;
    for (int i = 0; i < FController->SheetDataCount(); ++i)
        if (TSheetData* d = FController->SheetData(i); d && d->Sheet == self)
            tables << d;
    return tables;
}

int TCustomSheet::SheetDataCount() const {
    return int(SheetDatas().size());
}

TSheetData* TCustomSheet::MainSheetData() const {
    const bool numbered = FSheetTypeID == 2 || FSheetTypeID == 3;
    for (TSheetData* d : SheetDatas()) {
        if (numbered && !d->DetailFieldName.isEmpty() && !d->Master)
            return d;
        if (!numbered && d->DetailFieldName.isEmpty())
            return d;
    }
    return nullptr;
}

void TCustomSheet::SetActive(bool active) {
    // Deactivating stops tracking and scroll events but keeps fields and controls, so the next
    // activation skips the load.
    if (!active) {
        FActive = false;
        for (TCustomField* f : FFields)
            if (f)
                f->SetTracking(false);
        for (TSheetData* d : SheetDatas())
            d->EnableScrollEvents(false);
        return;
    }
    // What the first load calculates is no change of the clerk's: it is written
    // below, and the sheet keeps the state it had before it was shown (a case that
    // is only looked at asks nothing when it closes).
    const bool wasModified = FModified;
    if (!FLoaded) {
        TWaitCursor wait;
        LoadLayout();
        LoadFields();
        // The plain layout shows the loaded fields, so it has to wait for LoadFields, and it must
        // exist before the controls are bound.
        if (auto* self = qobject_cast<TInSheet*>(this); self && self->LayoutDamaged())
            self->BuildPlainLayout();
        BindControls(Host);
        CalculateAll();
    }
    // FActive is set only now, so a change marked during the load alters the controller's count
    // but leaves the save command alone.
    FActive = true;
    for (TCustomField* f : FFields)
        if (f)
            f->SetTracking(true);
    for (TSheetData* d : SheetDatas())
        d->EnableScrollEvents(true);
    // The save command follows this sheet now; the calculations of the first load
    // are written.
    MarkModified(FModified);
    Save();
    MarkModified(wasModified);
}

bool TCustomSheet::GoToVersion(int number) {
    TSheetData* main = MainSheetData();
    TDataSet* ds = main ? main->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return false;
    if (FModified) {
        const QString message = Validate();
        if (!message.isEmpty()) {
            ShowWarning(message);
            return false;
        }
        if (!SaveChecked().isEmpty())
            return false;
    }
    bool found = false;
    try {
        found = ds->Locate(
            main->DetailFieldName.isEmpty() ? QStringLiteral("DetailNum1") : main->DetailFieldName, number);
    } catch (const EQxError&) {
        found = false;
    }
    if (!found) {
        ShowWarning(QStringLiteral("该版本已被删除！"));
        return false;
    }
    main->CurrentDetailNum = number;
    main->FilterDetails();
    // With LastDetailNum 4, moving to version 3 makes a type 2 sheet read-only and moving to 4
    // makes it editable again. Type 3 keeps its state, as its numbers stand for records.
    if (FSheetTypeID == 2)
        SetEditable(number == main->LastDetailNum);
    return true;
}

// OnBeforeSave comes first so that it can refuse before any edit is posted. SaveChecked returns a
// text on failure, which counts here as not saved.
bool TCustomSheet::CanLeave() {
    if (OnBeforeSave && !OnBeforeSave(this))
        return false;
    // The check sees what the clerk typed, also in the control that still has the
    // focus (a tool bar button does not take it).
    if (!PostPendingEdits())
        return false;
    const QString message = Validate();
    if (!message.isEmpty()) {
        ShowWarning(message);
        return false;
    }
    return SaveChecked().isEmpty();
}

// Stops at the first table that cannot be posted; tables before it stay posted. Closed tables are
// skipped.
bool TCustomSheet::PostPendingEdits() {
    for (TSheetData* table : SheetDatas()) {
        TDataSet* ds = table->DataSet();
        if (!ds || !ds->Active())
            continue;
        try {
            if (!ds->CheckBrowseMode())
                return false;
        } catch (const EQxError& e) {
            ShowError(e.Message());
            return false;
        }
    }
    return true;
}

void TCustomSheet::RecalculateFromOtherSheets() {
    QSet<int> affected;
    for (const TCustomField* f : FFields)
        if (f && !f->PlainKind && f->TakesFromOtherSheets())
            affected.insert(f->InFieldID);
    if (affected.isEmpty())
        return;
    // Fields calculated from those follow them.
    for (bool grew = true; grew;) {
        // Repeats until a pass adds nothing. With fields listed as 9, 8, 5, where 9 depends on 8,
        // 8 on 5, and 5 takes from another sheet, the first pass adds 8, the second adds 9 and the
        // third ends the loop.
        grew = false;
        for (const TCustomField* f : FFields) {
            if (!f || f->PlainKind || affected.contains(f->InFieldID))
                continue;
            for (const QString& id : f->DependsOn.split(u';', Qt::SkipEmptyParts))
                if (affected.contains(id.trimmed().toInt())) {
                    affected.insert(f->InFieldID);
                    grew = true;
                    break;
                }
        }
    }
    // All affected flags are cleared before the first calculation, or a field could use the old
    // value of a dependency still marked as calculated.
    for (TCustomField* f : FFields)
        if (f && affected.contains(f->InFieldID))
            f->Calculated = false;
    for (TCustomField* f : FFields)
        if (f && !f->Calculated)
            CalculateWithDependencies(f);
}

bool TCustomSheet::HasDocumentFields() const {
    return std::any_of(FFields.cbegin(), FFields.cend(), [](const TCustomField* f) {
        return f && (f->InFieldTypeID == fkImpDocCheck || f->InFieldTypeID == fkImpDocProperty);
    });
}

// Plain fields start out as calculated, so the first loop of CalculateAll passes over them.
void TCustomSheet::ResetCalculated() {
    for (TCustomField* f : FFields)
        if (f)
            f->Calculated = f->PlainKind;
}

void TCustomSheet::CalculateWithDependencies(TCustomField* field) {
    if (!field)
        return;
    // Marked first: a configuration whose fields depend on each other in a circle
    // calculates each of them once instead of recursing for ever.
    field->Calculated = true;
    for (const QString& id : field->DependsOn.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        // In "12; 15;x" the ids 12 and 15 are used and x is skipped. An id for which no field is
        // found is skipped too.
        const int fieldId = id.trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (TCustomField* other = FindFieldByID(fieldId); other && !other->Calculated)
            CalculateWithDependencies(other);
    }
    field->Calculate(field->SeniorInFieldID == 0);
}

// ---- TInSheet ----------------------------------------------------------------------

TInSheet::TInSheet(TInSheetCtrl* controller, const QString& name, int recId)
    : TCustomSheet(controller, name), FRecID(recId) {
    // DocRoot is the document folder with the folder name cut off its end: "D:/data/A1" with "/A1"
    // leaves "D:/data". An empty folder gives an empty root.
    const QString folder = CaseDocumentFolder();
    DocFolderName = SplitDocFolder().FolderName;
    DocRoot = folder.isEmpty() ? QString() : folder.left(folder.size() - DocFolderName.size());
}

void TInSheet::LoadFields() {
    const TInSheetCtrl* ctrl = qobject_cast<TInSheetCtrl*>(SheetCtrl());
    const int mode = ctrl ? ctrl->Mode : 0;
    TDataSetPtr rows = LoadSheetFields(InSheetID());
    TSuspendEvents quiet(*rows);
    // The order of the rows becomes the order of FFields, and so that of Field(index) and of
    // calculation. The class of a field depends on its type, its data type and the controller's
    // mode, which counts as 0 without a TInSheetCtrl.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString className =
            FieldClassFor(rows->FieldByName(QStringLiteral("InFieldTypeID")).AsInteger(),
                          rows->FieldByName(QStringLiteral("DataTypeID")).AsInteger(), mode);
        TCustomField* field =
            CreateField(className, rows->FieldByName(QStringLiteral("InFieldName")).AsString());
        LoadFieldFromRow(*field, *rows, IsReadOnly());
    }
}

void TInSheet::CalculateAll() {
    TCustomSheet::CalculateAll();
}
