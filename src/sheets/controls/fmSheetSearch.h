#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TDataSet;

// The search window "查找" of a table: looks for a text in one column, row by row
// from the current one. One window at a time; the filling window closes it when
// its tree selection changes and when it closes.
class TSheetSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TSheetSearchForm(TDataSet& dataSet, QWidget* parent = nullptr);
    ~TSheetSearchForm() override;

    // Opens the window for the table, closing one that is open.
    static TSheetSearchForm* Open(TDataSet& dataSet, QWidget* parent = nullptr);
    static void CloseCurrent();
    static TSheetSearchForm* Current();

    QComboBox* FieldBox() const { return FFieldBox; }
    QLineEdit* SearchEdit() const { return FSearchEdit; }
    QCheckBox* WholeWordCK() const { return FWholeWord; }
    int HitCount() const { return FHits; }

public Q_SLOTS:
    // "查找"
    void SearchBtnClick();

private:
    TDataSet& FDataSet;
    QComboBox* FFieldBox;
    QLineEdit* FSearchEdit;
    QCheckBox* FWholeWord;
    QList<int> FColumns; // data-set column of each FieldBox entry
    int FHits = 0;
};
