#pragma once

#include <QDialog>
#include <optional>

class QTreeWidget;
class TDataSet;

// The list selection window "字段选择": a tree of the rows of a list table (levels
// in iLevel, texts in ItemText, ids in ItemID); OK takes the chosen text.
class TSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectForm(QWidget* parent = nullptr);

    // Builds the tree from the rows in their order.
    void Load(TDataSet& rows);
    // The other mode: the texts of the node's ancestors are appended, each after ";".
    void SetWithAncestors(bool value) { FWithAncestors = value; }
    QTreeWidget* Tree() const { return FTree; }
    QString Result() const { return FResult; }

    // Opens the window on a list table (LoadListTable); the chosen text, or an
    // empty optional when cancelled.
    static std::optional<QString> Choose(const QString& tableName, QWidget* parent = nullptr);

public Q_SLOTS:
    void OKBtnClick();

private:
    QTreeWidget* FTree;
    bool FWithAncestors = false;
    QString FResult;
};
