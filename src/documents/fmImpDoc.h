#pragma once

#include "data/utRecData.h"

#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TImpDocCtrls;
class TImpDocPageArea;
class TImpDocWorkSet;
class TInSheetCtrl;

// The required-documents window of one case (an MDI child): which configured
// documents the case has, their names, copies, kinds and descriptions, documents of
// the clerk's own, and the pages of each (added from files or in a batch, viewed,
// printed, reordered). Everything it changes reaches the case only through its save
// (or the save offered when it closes).
class TImpDocForm : public QMainWindow {
    Q_OBJECT
public:
    // Node images of the sheet-group tree.
    static constexpr int kGroupNode = 16;
    static constexpr int kRecordNode = 17;
    static constexpr int kOrdinaryNode = 19;

    TImpDocForm(const TRecItem& item, int userId, QWidget* parent = nullptr);
    ~TImpDocForm() override;

    // Builds the sheet-group tree, opens the work set and lists the documents:
    // TImpDocWorkSet's open results (0 ready), or -1 when the group tree could not be
    // built (the clerk was told why).
    int Open();
    // Opens the window for the case as an MDI child, or brings an open one to the
    // front. Messages of a failed open are shown; nullptr then.
    static TImpDocForm* OpenForCase(const TRecItem& item, int userId);
    static QString CaptionFor(const TRecItem& item);

    TImpDocWorkSet* WorkSet() const { return FWorkSet.get(); }
    TImpDocPageArea* PageArea() const { return FPages; }
    QTreeWidget* GroupTree() const { return FTree; }
    const QList<TImpDocCtrls*>& RowControls() const { return FRowCtrls; }
    QAction* Action(const QString& name) const;
    bool HasGroups() const { return FHasGroups; }

    // The commands (also reached through their actions).
    void AddDocument();
    bool SaveDocuments();
    void SortDocuments();
    void SortPages();
    void ImportBatch();
    void ExportList();
    // Selects the document row (as a click on it does).
    void SelectRow(int row);
    // Chooses a node of the group tree (as a left click does).
    void ChooseGroupNode(QTreeWidgetItem* node);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildUi();
    void BuildMenus();
    bool BuildGroupTree();
    void AddGroupNodes(QTreeWidgetItem* parent, class TInsheetGroup* group, int seniorNumber);
    QTreeWidgetItem* AddRecordNode(QTreeWidgetItem* parent, TInsheetGroup* group, int number);
    void BuildRows();
    TImpDocCtrls* MakeRow(int index);
    void ApplyRow(TImpDocCtrls* row, int index);
    // The rows follow the work set's rows (values, ticks, labels; new rows added).
    void RefreshRows();
    int RowIndex(const TImpDocCtrls* row) const;
    void OnPresenceChanged(TImpDocCtrls* row, bool checked);
    void OnCountChanged(TImpDocCtrls* row, int value);
    void MarkCurrentRow();
    void UpdateCommands();
    void RebuildWindow(bool reload);
    // Runs a command; an error of the data layer is shown, never thrown into Qt.
    void Guarded(const std::function<void()>& f);

    TRecItem FItem;
    int FUserID = 0;
    std::unique_ptr<TImpDocWorkSet> FWorkSet;
    std::unique_ptr<TInSheetCtrl> FCtrl;
    bool FHasGroups = false;
    bool FClosing = false;
    bool FRegistered = false;

    QTreeWidget* FTree = nullptr;
    QWidget* FDetail = nullptr;
    QScrollArea* FRowsArea = nullptr;
    QWidget* FRowsHost = nullptr;
    QVBoxLayout* FRowsLayout = nullptr;
    QList<TImpDocCtrls*> FRowCtrls;
    QToolBar* FPageBar = nullptr;
    QToolBar* FPageTools = nullptr;
    TImpDocPageArea* FPages = nullptr;
    QMenu* FImageMenu = nullptr;
    QHash<QString, QAction*> FActions;
};
