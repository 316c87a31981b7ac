#pragma once

#include "data/utDataSet.h"
#include "data/utRecData.h"
#include "sheets/controllers/utInsheetGroup.h"
#include "sheets/fields/utSheetHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class ISheetCommandBar;
class TCustomSheet;
class TInSheet;
class TSheetData;

// The sheet controller of a case window: the sheets of the case's business type, the
// tables of the case they show, the active sheet, saving, and the commands (save,
// save all, phrases, files) it enables in the window's bar.
//
// Bar items are shown or hidden after the current event has finished (a queued call):
// a field that gains the focus may switch items while the bar is handling a click.
class TCustomSheetCtrl : public QObject, public ISheetController {
    Q_OBJECT
public:
    explicit TCustomSheetCtrl(QObject* parent = nullptr);
    ~TCustomSheetCtrl() override;

    int UserID = 0;
    QString UserName;
    QString UserValue1;
    QString UserValue2;
    QString UserValue3;
    int CurrentIndex() const { return FCurrentIndex; }
    // The window's bar items and popup menu.
    void SetBarManager(ISheetCommandBar* bar);
    ISheetCommandBar* BarManager() const;
    QPointer<QMenu> PopupMenu;
    // Asked before saving all with validation; false refuses.
    std::function<bool()> OnBeforeSaveAll;
    int ModifiedCount() const { return FModifiedCount; }
    const QList<TCustomSheet*>& Sheets() const { return FSheets; }
    TCustomSheet* SheetAt(int index) const;
    TCustomSheet* CurrentSheet() const { return SheetAt(FCurrentIndex); }

    // ---- ISheetController ---------------------------------------------------------
    int SheetDataCount() const override { return int(FSheetDataList.size()); }
    TSheetData* SheetData(int index) const override;
    int SheetCount() const override { return int(FSheets.size()); }
    ISheetHost* Sheet(int index) const override;
    // Finds the bar item with the tag: its enabled state and handler are set now, its
    // visibility after the current event.
    void SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) override;
    void ShowPhrases(TCustomField* field) override = 0;

    // ---- the virtual operations, in their order -------------------------------------
    virtual void LoadGroupInfo() = 0;
    virtual void LoadGroups();
    // Calculates the fields of an UpdateField list ("id=sheet;id=sheet") of loaded
    // sheets: the whole table for detail columns unless mainRecord.
    virtual void RecalculateFields(bool mainRecord, const QString& list);
    virtual void LoadSheets() = 0;
    virtual void LoadLayouts() = 0;
    virtual bool LoadRecordData() = 0;
    // 0 ready; 1 no sheet is configured; 3 the case's tables could not be read; 4 a
    // sheet has no main table of its type. EQxError when the configuration cannot be
    // read.
    int Open();
    virtual TCustomSheet* AddSheet(const QString& name) = 0;

    // ---- other operations ---------------------------------------------------------
    int SheetIndexByID(int inSheetId) const;
    // Deactivates the current sheet and activates the one at index.
    void SwitchTo(int index);
    // With validate every sheet is validated first and all messages are shown in one
    // warning (nothing is saved then); then every modified sheet is saved, stopping at
    // the first that cannot be (the others stay modified). True when everything was
    // saved.
    bool SaveAll(bool validate, bool withoutStatus);
    // SaveAll(true, false) after OnBeforeSaveAll (command 1001).
    bool SaveAllChecked();
    // Reads every table of the case again and reloads the group records. Changes not
    // saved are dropped.
    void ReopenAll();
    // Reads again the tables holding document fields (kinds 160 and 161) and the tables
    // of sheets not loaded yet.
    void ReopenDocumentTables();
    // Saves every loaded sheet that has a document field.
    void SaveDocumentSheets();
    void DispatchOperation(const QString& name, const QString& list, const QVariant& value);
    void SetModifiedCount(int count);

    // The field of a "InFieldID=InSheetID" pair among the loaded sheets, or null.
    TCustomField* ListedField(const QString& pair) const;

protected:
    // Run by Open once the case is ready: tells the clerk about fields whose column
    // the case's tables lack. The base knows no fields.
    virtual void CheckFieldColumns() {}
    // Takes a table into the case's list (owned).
    TSheetData* AddSheetData();
    void ClearSheetData();

    QList<TCustomSheet*> FSheets;
    QList<TSheetData*> FSheetDataList;
    int FCurrentIndex = -1;
    int FModifiedCount = 0;

private:
    ISheetCommandBar* FBar = nullptr;
    QPointer<QObject> FBarObject; // set when the bar is a QObject: its going is noticed
    bool FBarIsObject = false;
};

// The controller of the case window (TInSheetEditForm): loads the sheets, layouts,
// tables and groups of one case of a business type and keeps the group records.
class TInSheetCtrl : public TCustomSheetCtrl {
    Q_OBJECT
public:
    explicit TInSheetCtrl(QObject* parent = nullptr);
    ~TInSheetCtrl() override;

    // The case: RecID, BizID, display name, rights.
    TRecItem RecItem;
    // ",101,102" as loaded.
    QString SheetIDs;
    // 0 normal; 1 sheets of no business (BizID 0); 2 a case whose item state is 204.
    int Mode = 0;
    // The group-information rows of the case (toBiz<BizID>GroupInfo); null until
    // groups are loaded.
    TDataSetPtr GroupInfoData;
    // Groups in display order; the details of type-0 and type-1 groups by sheet.
    const QList<TInsheetGroup*>& Groups() const { return FGroups; }
    QList<TInsheetGroupDetail*> GroupSheets;
    QList<TInsheetGroupDetail*> GroupSheets1;

    TInSheet* InSheet(int index) const;
    TInsheetGroup* GroupByID(int groupId) const;
    // The group detail of a sheet (type-0 groups first), or null.
    TInsheetGroupDetail* GroupDetailOfSheet(int inSheetId) const;

    void LoadGroupInfo() override;
    void LoadGroups() override;
    void LoadSheets() override;
    void LoadLayouts() override;
    bool LoadRecordData() override;
    TCustomSheet* AddSheet(const QString& name) override;
    void ShowPhrases(TCustomField* field) override;
    const TRecItem* CaseItem() const override { return &RecItem; }
    int CaseUserID() const override { return UserID; }
    // Every field of the loaded sheets against its table: the fields whose column is
    // missing are reported in one warning (sheet, field, table and column).
    void CheckFieldColumns() override;

    // Switches to another case of the same business type: asks whether to save the
    // modified sheets ("是否保存当前案卷数据？"), reads the tables for the new case,
    // recalculates the loaded sheets. The sheets, fields and controls stay.
    void Reload(const TRecItem& item);
    // Reload that tells whether it switched: when the clerk chose to save and the save
    // was refused (a check failed, a write failed), the controller stays on the current
    // case with its changes and the result is false.
    bool ReloadChecked(const TRecItem& item);

    // ---- group records -------------------------------------------------------------
    // The numbers (DetailNum1) of a group's records under a record of its parent group
    // (0 for a top group), in order.
    QList<int> GroupRecordNumbers(const TInsheetGroup* group, int seniorNumber) const;
    // Adds a record to a group under a record of its parent group: a row numbered one
    // above the group's highest in the display field's sheet (captioned) and in every
    // sheet owning the group's rows, and the record row; all in one transaction. The
    // new number, or -1 when nothing was added.
    int AddGroupRecord(TInsheetGroup* group, int seniorNumber, const QString& caption);
    // Deletes record n of a group with the records of its sub-groups and their rows,
    // then saves every sheet. False when nothing was deleted.
    bool DeleteGroupRecord(TInsheetGroup* group, int number);
    // The caption of record n: the first non-empty display field value, else the
    // group's AddRecordHint.
    QString RecordCaption(const TInsheetGroup* group, int number) const;
    // The display field the caption of record n comes from, or null.
    const TGroupDisplayField* CaptionSource(const TInsheetGroup* group, int number) const;
    // Writes a new caption into the record's first display field and saves its sheet.
    bool SetRecordCaption(const TInsheetGroup* group, int number, const QString& caption);
    // Puts a sheet of a type-0 group on the row of record n (the row is made, and the
    // sheet saved, when missing). False when the sheet has no table for the group.
    bool PositionOnRecord(int sheetIndex, int number, int seniorNumber);
    // Shows record n of shownGroup in a tab sheet of a type-1 group: the group's rows
    // are made to exist in the sheet's table, which is filtered to "DetailNum1 = n"
    // (the tab group hangs under shownGroup and repeats per record) or to
    // "GroupSeniorID = n".
    void ShowRecordInSheet(int sheetIndex, const TInsheetGroup* shownGroup, int number);

private:
    TInsheetGroup* MakeGroup(int groupId, int sheetIndex, const TDataSet& rows);
    void DropEmptyGroups();
    // A row numbered n in a table: found, or appended with GroupSeniorID; true when
    // it had to be appended.
    bool EnsureRow(TSheetData* table, int number, int seniorNumber, const QString& column = QString(),
                   const QVariant& value = QVariant());
    void DeleteRecordRows(TInsheetGroup* group, int number, QList<TInSheet*>& touched);
    // The rows a tab group (type 1) keeps for record n of its parent group.
    void DeleteTabRows(TInsheetGroup* tabGroup, int number, QList<TInSheet*>& touched);
    // The rows of a table's nested detail tables under its row n.
    void DeleteNestedRows(TSheetData* table, int seniorNumber);
    // Saves every modified sheet (each on its own); false when one refuses.
    bool SaveModifiedSheets();
    TInSheet* SheetOfTable(const TSheetData* table) const;
    // The number of a record's parent record, 0 when none.
    int SeniorOfRecord(const TInsheetGroup* group, int number) const;

    std::vector<std::unique_ptr<TInsheetGroup>> FOwnedGroups;
    QList<TInsheetGroup*> FGroups;
};
