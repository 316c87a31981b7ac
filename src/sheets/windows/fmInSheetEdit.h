#pragma once

#include "data/utRecData.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TActionCommandBar;
class TCaseDocPanel;
class TCustomSheet;
class TInSheetCtrl;
class TInsheetGroup;

// The case window: where a case's input sheets are filled in. On the left a tree of
// the sheets, the sheet groups with their records and the versions of versioned
// sheets, with the case's required documents below it; on the right the active
// sheet's layout, or a tab strip over the sheets of a group shown as tabs. The window
// receives a copy of the record set of the case(s) it is opened for, prepares itself
// (OpenForm), is made an MDI child by its opener and then builds its tree.
//
// A new report-data file gets its final name on the first save; closing a new file
// that was never saved deletes it.
class TInSheetEditForm : public QWidget {
    Q_OBJECT
public:
    // Node kinds of the sheet tree (a sheet node's kind is 0..3: +1 writable,
    // +2 its main table has data).
    static constexpr int kNodeGroup = 15;
    static constexpr int kNodeRecord = 16;
    static constexpr int kNodeVersion = 17;
    static constexpr int kNodeTabGroup = 19;

    // Case messages: the required-documents window and other windows ask the case
    // window of a case to act; a window acts only on messages for its own RecID.
    static constexpr int kMsgSaveAll = 0x052D;
    static constexpr int kMsgReopenAll = 0x052E;
    static constexpr int kMsgSaveDocumentSheets = 0x0530;
    static constexpr int kMsgReopenDocumentTables = 0x0531;
    static constexpr int kMsgRebuildTree = 0x0532;

    explicit TInSheetEditForm(QWidget* parent = nullptr);
    ~TInSheetEditForm() override;

    void SetRecData(const TRecData& recData) { FRecData = recData; }
    const TRecData& RecData() const { return FRecData; }
    TRecData& RecData() { return FRecData; }
    void SetNewFile(bool isNew) { FNewFile = isNew; }
    bool NewFile() const { return FNewFile; }
    void SetWindowMode(int mode) { FWindowMode = mode; }
    int WindowMode() const { return FWindowMode; }
    // Read-only sheets without data get no host and no node (a personal setting).
    void SetHideEmptyReadOnly(bool hide) { FHideEmptyReadOnly = hide; }

    // Prepares the window for its first record: 0 ready; 1, 3 and 4 as the sheet
    // controller opens; 5 no sheet can be shown.
    int OpenForm();
    // The message an opener shows for a result of OpenForm (empty for 0).
    static QString OpenResultMessage(int result);
    // What the openers do: a window for the records is prepared, made a child of the
    // main window and its tree built; when it cannot be prepared the reason is shown
    // and nothing is left. The window, or null.
    static TInSheetEditForm* OpenCaseWindow(const TRecData& recData, bool isNewFile);
    // Fills the sheet tree and activates its first sheet (or tab group).
    void BuildTree();

    // "全部存盘": every sheet validated and saved; a new file is named first. False
    // when the user cancelled or something could not be saved.
    bool SaveAll();
    // "另存为": the case continues under a new name, its file and document folder
    // copied there with what was typed since the last save; the original file stays
    // as it was. False when nothing was saved.
    bool SaveAs();
    // The close question; true when the window may close.
    Q_INVOKABLE bool CloseQuery();
    // Runs once when the window goes: a new file that was not saved is deleted, the
    // files fetched for the document preview are removed.
    Q_INVOKABLE void FormClose();

    // A case message; ignored (false) when recId is not this window's case.
    bool CaseMessage(int message, int recId);
    // Queues a case message to every open case window (the windows act on it after
    // the event in progress).
    static void PostCaseMessage(int message, int recId);

    // ---- what the commands do (the bar items call these) ----------------------------
    void AddRecord();
    void DeleteRecord();
    void ModifyRecordName();
    void DisplayFieldInfo();
    void AddMultiSheet();
    void DeleteMultiSheet();
    void NextRecord();
    void PriorRecord();
    void NextPage();
    void PriorPage();
    // Runs the item type of a tag (print 202/205, map 203, documents 208, relations 250).
    void RunItemType(int tag);

    // ---- for the opener and tests -------------------------------------------------
    TInSheetCtrl* Controller() const { return FCtrl.get(); }
    QTreeWidget* Tree() const { return FTree; }
    QTabBar* TabBar() const { return FTab; }
    TCaseDocPanel* DocPanel() const { return FDocPanel.get(); }
    // A bar item by its name ("SaveBtn", "AddRecBtn", …).
    QAction* BarItem(const QString& name) const;
    QStringList SheetNames() const;
    // The host widget the layout of a sheet is built in (null when not shown).
    QWidget* SheetHost(int sheetIndex) const;
    // The sheet whose host is shown (-1 when none).
    int ShownSheet() const { return FShownSheet; }
    int CurrentRecordIndex() const { return FRecIndex; }
    // Node helpers: the kind and a value of the node's data ("DetailNum1", …).
    static int NodeKind(const QTreeWidgetItem* node);
    static QString NodeValue(const QTreeWidgetItem* node, const QString& name);
    // Selects and activates a node (as a click does).
    void ActivateNode(QTreeWidgetItem* node);
    // The width the tree needs to show its widest node whole.
    int TreeContentWidth() const;
    // Asks for the name of a group record (prompt, current text); empty when
    // cancelled. The record name window unless replaced.
    std::function<QString(const QString& prompt, const QString& text)> AskRecordName;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateBar();
    QAction* AddItem(const QString& name, const QString& caption, int tag = -1, bool visible = true);
    void SetItemVisible(const QString& name, bool visible);
    void UpdateCaption();
    // The case's file name in the records, the caption and the window list.
    void ShowFileName(const QString& name);
    QString MenuCaption() const;
    bool BeforeSave();
    void AfterSave(TCustomSheet* sheet);
    // A save failed because the case file could not be written: the reason, and the
    // offer to save the case under another name ("另存为").
    void WriteFailed(const QString& message);
    void PrepareHosts();
    void ShowSheet(int index);
    // The sheet of a sheet node: on the row of its group record when it has one.
    void ShowSheetOfNode(int sheetIndex, const QString& number, int senior);
    // The empty page in the place of the sheets.
    void ShowNoSheet();
    // Gives the tree the width of its nodes.
    void FitTreeWidth();
    void SetupDocPanel();
    // Commands of item types the program has not registered: disabled, with a tip.
    void DisableUnavailableItems();
    // The document list read again (after documents were saved).
    void RefreshDocPanel();
    void SwitchCase(int index);

    // tree (fmInSheetEditTree.cpp)
    void AddGroupNode(QTreeWidgetItem* parent, TInsheetGroup* group, int seniorNumber);
    QTreeWidgetItem* AddSheetNode(QTreeWidgetItem* parent, int sheetIndex, const QString& data);
    void AddVersionNodes(QTreeWidgetItem* sheetNode, int sheetIndex);
    QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& text, int kind, const QString& data,
                             int sheetIndex = -1);
    int SheetNodeKind(int sheetIndex) const;
    void UpdateButtons(QTreeWidgetItem* node);
    void ShowTabs(QTreeWidgetItem* node);
    void TabChanged(int index);
    // The record node at or above a node (null when none).
    QTreeWidgetItem* RecordNodeOf(QTreeWidgetItem* node) const;
    TInsheetGroup* GroupOfNode(const QTreeWidgetItem* node) const;
    // Rebuilds the tree and selects the node at the same position (or the closest).
    void RebuildTree();
    QList<int> NodePath(QTreeWidgetItem* node) const;
    QTreeWidgetItem* NodeAtPath(const QList<int>& path) const;
    bool SheetIsShown(int sheetIndex) const;

    TRecData FRecData;
    std::unique_ptr<TInSheetCtrl> FCtrl;
    std::unique_ptr<TCaseDocPanel> FDocPanel;
    bool FNewFile = false;
    int FWindowMode = 0;
    bool FHideEmptyReadOnly = false;
    bool FClosed = false;
    bool FBuilding = false;
    int FRecIndex = 0;
    int FShownSheet = -1;
    // Tabs of the group shown as tabs: sheet index per tab; the group and record.
    QList<int> FTabSheets;
    TInsheetGroup* FTabGroup = nullptr;
    TInsheetGroup* FTabShownGroup = nullptr;
    int FTabRecord = 0;

    QMenuBar* FMenuBar = nullptr;
    QMenu* FChildMenu = nullptr;
    QToolBar* FToolBar = nullptr;
    TActionCommandBar* FBar = nullptr;
    QHash<QString, QAction*> FItems;
    QMenu* FPopupMenu = nullptr;
    QSplitter* FSplitter = nullptr;
    QSplitter* FTreePanel = nullptr;
    QTreeWidget* FTree = nullptr;
    QWidget* FSheetPanel = nullptr;
    QTabBar* FTab = nullptr;
    QStackedWidget* FStack = nullptr;
    QWidget* FEmptyPage = nullptr;
    // Scroll box and host per sheet index (null for a sheet that is not shown).
    QList<QPointer<QScrollArea>> FScrollBoxes;
};
