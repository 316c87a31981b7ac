#pragma once

#include "data/utDataSet.h"
#include "sheets/fields/utPhrase.h"
#include "sheets/fields/utSheetHooks.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSetModel;
class TDataSource;

// The phrase picker "取习惯用语": the phrases of a business type in a grid, the
// chosen one with its references filled, its input slots in a tree; what the clerk
// types into a slot goes into the phrase. OK pastes the phrase into the field.
class TPhraseForm : public QDialog {
    Q_OBJECT
public:
    // phrases: the rows of LoadPhrases (PhraseID, PhraseCode, PhraseContent, …);
    // field: the text field the phrase goes into, or null.
    TPhraseForm(TDataSetPtr phrases, TCustomField* field, int recId, QWidget* parent = nullptr);
    ~TPhraseForm() override;

    QLineEdit* PhraseCodeEdit() const { return FPhraseCodeEdit; }
    QPushButton* LocateButton() const { return FLocateBtn; }
    QTableView* PhraseGrid() const { return FPhraseGrid; }
    QPlainTextEdit* PhraseMemo() const { return FPhraseMemo; }
    QTreeWidget* PhraseTree() const { return FPhraseTree; }
    QLineEdit* InputEdit() const { return FInputEdit; }
    QPushButton* OKButton() const { return FOKBtn; }
    // The phrase as resolved for the current row (from the cache after the first time).
    QString ResolvedText() const { return FResolved; }
    // The text taken by OK.
    QString Result() const { return FResult; }

    // Moves to the first phrase whose code is the text; false when there is none.
    bool LocateCode(const QString& code);

public Q_SLOTS:
    // "定位": locates the typed code and reports a miss.
    void cxButton3Click();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PhraseGridRowChanged();
    void PhraseTreeChange(QTreeWidgetItem* node);
    void InputEditChange(const QString& text);
    void InputEditEnter();
    void SelectNode(int index);
    void PasteIntoField(const QString& text);

    TDataSetPtr FPhrases;
    QPointer<TCustomField> FField;
    int FRecID = 0;
    TDataSource* FSource = nullptr;
    TDataSetModel* FModel = nullptr;
    QHash<int, QString> FCache; // PhraseID -> resolved text
    QString FResolved;
    TPhraseSlots FSlots;
    int FCurrentNode = -1;
    QString FResult;

    QLabel* FLabel2 = nullptr;
    QLineEdit* FPhraseCodeEdit = nullptr;
    QPushButton* FLocateBtn = nullptr;
    QTableView* FPhraseGrid = nullptr;
    QLabel* FLabel3 = nullptr;
    QPlainTextEdit* FPhraseMemo = nullptr;
    QTreeWidget* FPhraseTree = nullptr;
    QLabel* FLabel1 = nullptr;
    QLineEdit* FInputEdit = nullptr;
    QPushButton* FOKBtn = nullptr;
    QPushButton* FCancelBtn = nullptr;
};

// The picker the controller calls for command 1002: says so when the business type
// has no phrase, else shows TPhraseForm modally.
class TPhrasePicker : public IPhrasePicker {
public:
    QString ShowPhrases(TCustomField* field, int recId, int bizId, int userId) override;
};
