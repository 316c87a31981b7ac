#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TExternalPrograms;
struct TBizEntry;

// A business group row of the group tree, in stored (depth-first) order.
struct TBizGroupRow {
    int GroupID = 0;
    QString GroupName;
    int GroupLevel = 1;
};

// A business as a member of a group; GroupID -1 puts it at the root.
struct TBizMemberRow {
    int GroupID = 0;
    int BizID = 0;
    QString BizName;
    int DisplayOrder = 0;
};

// One required-document type as the document list shows it.
struct TDocTypeLine {
    QString ImpDocName;
    QString AppendDes;
};

// The business selection dialog of the new-case command: a check list of the
// business types, or a tree of business groups when the configuration has them,
// plus the outside filing programs; optionally the required documents of the
// chosen business beside it.
class TRecBizSelForm : public QDialog {
    Q_OBJECT
public:
    explicit TRecBizSelForm(QWidget* parent = nullptr);

    // Lists the businesses. With groups the dialog shows the tree, otherwise the list.
    void Setup(const QList<TBizEntry>& list, const QString& titleWord, const QList<TBizGroupRow>& groups,
               const QList<TBizMemberRow>& members, const TExternalPrograms* programs);
    // Reads the document types of a business for an alias (the node caption).
    std::function<QList<TDocTypeLine>(int bizID, const QString& alias)> DocTypeLoader;

    bool TreeMode() const { return FTreeMode; }
    int SelectedID() const { return FSelectedID; }
    QString SelectedName() const { return FSelectedName; }
    int SelectionCount() const { return FSelectionCount; }
    bool DocListOpen() const { return FDocListOpen; }

    QListWidget* BizList() const { return FBizList; }
    QTreeWidget* GroupBizTree() const { return FTree; }
    QTextEdit* ImpDocList() const { return FImpDocList; }
    QPushButton* ImpDocBtn() const { return FImpDocBtn; }
    QPushButton* OKBtn() const { return FOKBtn; }

public Q_SLOTS:
    void OKBtnClick();
    void ImpDocBtnClick();

private:
    void BuildTree(const QList<TBizGroupRow>& groups, const QList<TBizMemberRow>& members);
    void ListItemChanged(QListWidgetItem* item);
    void TreeItemChanged(QTreeWidgetItem* item, int column);
    void ShowDocuments(int bizID, const QString& alias);
    void PlaceButtons();

    QString FTitleWord;
    QLabel* FTitleLabel;
    QListWidget* FBizList;
    QTreeWidget* FTree;
    QTextEdit* FImpDocList;
    QPushButton* FImpDocBtn;
    QPushButton* FOKBtn;
    QPushButton* FCancelBtn;
    bool FTreeMode = false;
    bool FDocListOpen = false;
    bool FUpdating = false;
    int FSelectedID = -1;
    QString FSelectedName;
    int FSelectionCount = 0;
};

// Shows the dialog for the list. Returns 0 with the chosen identifier and name, or
// -1 when the list is empty ("没有" + title word) or the dialog was cancelled.
// The groups and the document types come from the configuration database.
int SelectBiz(const QList<TBizEntry>& list, const QString& titleWord, const TExternalPrograms* programs,
              int& id, QString& name);
