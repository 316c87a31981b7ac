#pragma once

#include "detail_io/utDetailImportSettings.h"

#include <QDialog>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

// What the two import settings dialogs share: start and end row, the list of fields
// with the file column feeding each and whether it is chosen, the buttons that
// choose all or none, and OK and Cancel. The file column is typed or picked (1 to
// 10); an empty entry or a whole number from 1 to 1000 is taken, anything else is
// refused with "列序号应为1至1000的正整数".
class TImpDetailBaseForm : public QDialog {
    Q_OBJECT
public:
    // The settings shown (their Columns are the fields listed).
    virtual void SetSettings(const TDetailImportSettings& settings);
    // What the clerk set.
    virtual TDetailImportSettings Settings() const;

    QTableWidget* ColumnGrid() const { return FGrid; }
    // The file column entry of the list's row.
    QComboBox* ColumnEdit(int row) const;
    // The "选择" box of the list's row.
    QCheckBox* ChooseCheck(int row) const;

protected:
    explicit TImpDetailBaseForm(QWidget* parent);
    // The layout the kind adds its own controls to (between the rows and the list).
    QBoxLayout* ExtraLayout() const { return FExtra; }
    // The kind's checks on OK, in its order; the message of the first that fails, or
    // empty. The shared checks are offered to it.
    virtual QString Validate() = 0;
    QString CheckRows() const;
    // The message for the first chosen field without a column (the kind's text
    // around the description), or empty.
    QString CheckChosenColumns(const QString& before, const QString& after) const;
    QString CheckAnyChosen() const;

    void OkBtnClick();
    void SelectAllBtnClick();
    void UnSelectAllBtnClick();

    QSpinBox* FStartRow;
    QSpinBox* FEndRow;

private:
    void ColumnEditDone(int row);
    static bool ColumnTextValid(const QString& text);

    QBoxLayout* FExtra;
    QTableWidget* FGrid;
    QPushButton* FSelectAll;
    QPushButton* FUnSelectAll;
    QList<TImpColumn> FColumns;
    QStringList FLastGood; // per row: the last entry taken
    TDetailImportSettings FSettings;
    bool FRefusing = false;
};
