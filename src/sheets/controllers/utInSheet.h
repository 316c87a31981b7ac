#pragma once

#include "sheets/fields/utSheetHost.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class TCustomField;
class TCustomSheetCtrl;
class TInSheetCtrl;
class TDataSource;
class TSheetData;

// One input sheet of a case: its layout turned into live controls inside a host
// widget, its fields, and what it does with them — binding, calculation, validation,
// saving, versions. The sheet controller owns the sheets and the tables they show; a
// sheet is loaded (layout, fields, binding, calculation) the first time it becomes
// the active sheet and keeps its controls until the window closes.
class TCustomSheet : public QObject, public ISheetHost {
    Q_OBJECT
public:
    TCustomSheet(TCustomSheetCtrl* controller, const QString& name);
    ~TCustomSheet() override;

    // ---- what fields and tables see (ISheetHost) -------------------------------
    ISheetController* Controller() const override;
    int InSheetID() const override { return FInSheetID; }
    QString SheetName() const override { return FSheetName; }
    int SheetTypeID() const override { return FSheetTypeID; }
    bool IsReadOnly() const override { return FReadOnly; }
    bool IsEditable() const override { return FEditable; }
    // Editable := flag; the controls of the fields become read-only when not editable
    // (browse fields stay read-only, and so do the controls of read-only fields).
    void SetEditable(bool editable) override;
    QColor FieldBackColor() const override { return FFieldBackColor; }
    QColor FieldForeColor() const override { return FFieldForeColor; }
    int RecID() const override { return 0; }
    int FieldCount() const override { return int(FFields.size()); }
    TCustomField* Field(int index) const override;
    // Keeps the controller's count of modified sheets and the save commands in step.
    void MarkModified(bool modified) override;
    QStringList& CarryNames() override { return FCarryNames; }
    QVariantList& CarryValues() override { return FCarryValues; }

    // ---- the virtual operations, in their order --------------------------------
    // Base: Loaded := true, the design streams are freed.
    virtual void LoadLayout();
    // Creates the fields of the sheet from the configuration.
    virtual void LoadFields() = 0;
    // The binding pass over a control tree: data sources, fields and layout buttons.
    virtual void BindControls(QWidget* parent);
    // Calculates every field not calculated yet (dependencies first), runs the append
    // operations, then the fields of other sheets that this sheet's fields update.
    virtual void CalculateAll();
    // A field of the registered class (a plain field when the class is unknown), owned
    // by this sheet and appended to its fields.
    virtual TCustomField* CreateField(const QString& className, const QString& name);
    // The validation message; empty when everything required is filled in.
    QString Validate() override;
    // Saves and returns the status text (empty when saved).
    QString SaveChecked() override = 0;
    // Saves without a status.
    virtual void Save();
    void RecalculateList(bool mainRecord, const QString& list) override;
    void DispatchOperation(const QString& name, const QString& list, const QVariant& value) override;
    // Appends a row to the main table; with a group senior id >= 0 its GroupSeniorID
    // becomes that id and the row is posted.
    void AppendGroupRecord(int groupSeniorId) override;

    // ---- other operations -------------------------------------------------------
    // The first field named so whose SeniorInFieldID is seniorId (any when 0).
    TCustomField* FieldByDescription(const QString& name, int seniorId) const;
    // The sheet's main table: types 2 and 3 a numbered table without master, the
    // other types the table without DetailNum1. Null when the case has none.
    TSheetData* MainSheetData() const;
    // The tables of the case that belong to this sheet, in the controller's order.
    QList<TSheetData*> SheetDatas() const;
    int SheetDataCount() const;
    // Activates (first time: layout, fields, binding, calculation) or deactivates.
    void SetActive(bool active);
    // Moves to a version (type 2) or record (type 3) of the main table; a modified
    // sheet is saved with validation first. False when the move did not happen.
    bool GoToVersion(int number);
    // Command 1000: asks OnBeforeSave, validates (a message is shown as a warning) and
    // saves. True when saved.
    bool CanLeave();
    // Posts what is being edited in the sheet's tables (the controls store what is
    // typed first); false, after the reason was shown, when a row cannot be posted.
    bool PostPendingEdits();
    // The sheet has fields that mirror the case's document list (kinds 160 and 161).
    bool HasDocumentFields() const;
    // Starts a new calculation pass: every field's Calculated := its PlainKind.
    void ResetCalculated();
    // Recalculates the fields that take values from other sheets, and the fields of
    // this sheet calculated from those, so that they show the other sheets' current
    // values (run whenever the sheet is shown or saved).
    void RecalculateFromOtherSheets();
    void CalculateWithDependencies(TCustomField* field);
    // Shows the optional columns of the grids below parent (or of parent itself) that
    // the current row's "DisplayField" names.
    void SetupGridColumns(QWidget* parent);

    TCustomSheetCtrl* SheetCtrl() const { return FController; }
    bool Loaded() const { return FLoaded; }
    bool Active() const { return FActive; }
    bool Modified() const { return FModified; }

    void SetInSheetID(int id) { FInSheetID = id; }
    void SetSheetName(const QString& name) { FSheetName = name; }
    void SetSheetTypeID(int type) { FSheetTypeID = type; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    void SetFieldColors(const QColor& back, const QColor& fore);

    bool IsSysSheet = false;
    int MutexID = 0;
    // Background of the host; the default colours are the button face and text.
    QColor FormColor;
    // NewSaveFlag of the design row: 0 a component sequence, else container streams.
    int LayoutMode = 0;
    QByteArray ContentStream;
    QByteArray ScriptStream;
    // The widget the layout is built in (supplied by the window before activation).
    QPointer<QWidget> Host;
    // Called after every save; asked before a validating save (false refuses it).
    std::function<void(TCustomSheet* sheet)> OnAfterSave;
    std::function<bool(TCustomSheet* sheet)> OnBeforeSave;

protected:
    // Binding of one control; false when the control is not data-aware or has no field.
    void BindControl(QWidget* control);
    TDataSource* CtrlGridSource(QWidget* panelChild, TCustomField* field);
    void SetupGrid(QWidget* grid);
    void ApplyEditableToControls();

    QList<TCustomField*> FFields;
    bool FLoaded = false;
    bool FActive = false;
    bool FModified = false;

private:
    TCustomSheetCtrl* FController;
    QString FSheetName;
    int FInSheetID = 0;
    int FSheetTypeID = 1;
    bool FReadOnly = false;
    bool FEditable = true;
    QColor FFieldBackColor;
    QColor FFieldForeColor;
    QStringList FCarryNames;
    QVariantList FCarryValues;
};

// The sheet of the case window: reads its layout from the design streams, its fields
// from the configuration, validates the required fields and document names, and
// saves its tables (with the files of its file fields) in one transaction.
class TInSheet : public TCustomSheet {
    Q_OBJECT
public:
    TInSheet(TInSheetCtrl* controller, const QString& name, int recId);

    int RecID() const override { return FRecID; }
    void SetRecID(int recId) { FRecID = recId; }
    // Where the files of file fields are kept: the "TempSysPath" of the machine's
    // client settings, or the report-data file's folder; and "/" + the file's name
    // without extension.
    QString DocRoot;
    QString DocFolderName;

    void LoadLayout() override;
    void LoadFields() override;
    void CalculateAll() override;
    QString Validate() override;
    QString SaveChecked() override;
    void Save() override;

    // The save itself: files of file fields, pending edits posted, every table of the
    // sheet and the case's document list written in one transaction, the tables
    // reopened, OnAfterSave. EQxError when anything fails: then nothing is written and
    // the sheet stays modified (a failed write of the case file says what stops it
    // before the database's own text).
    void WriteTables();
    // Called instead of the error box when a save failed because the case file, or the
    // case's document folder, could not be written; what was typed is still in the
    // sheet (the case window offers to save the case under another name).
    std::function<void(TInSheet* sheet, const QString& message)> OnWriteFailed;
    // Problems the layout reader met (damaged components are left out).
    QStringList LayoutErrors;
    // The stored layout could not be read: the clerk was told, and the sheet shows its
    // fields in the plain layout once they are loaded (BuildPlainLayout).
    bool LayoutDamaged() const { return FLayoutDamaged; }
    void BuildPlainLayout();

private:
    bool FLayoutDamaged = false;
    // The last WriteTables failed writing the case file or the document folder.
    bool FWriteFailed = false;
    QString SaveWithMessage();
    int FRecID;
};

// Sets the read-only state of a layout control the way its class knows it (edits,
// memos, grids, pictures; combo and check boxes are disabled instead).
void SetLayoutControlReadOnly(QWidget* control, bool readOnly);
