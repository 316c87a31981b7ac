/*
 * Lets the user pick a stored phrase, fill in its input slots and paste the text into a field.
 * TPhrasePicker loads the phrases and runs the form; each change of the current record reaches
 * PhraseGridRowChanged, which resolves the content, splits it through FSlots and rebuilds the tree
 * and the memo. Typing into a slot updates FSlots, the tree node and the memo, and OKBtnClick
 * takes the memo's text as the result. FSlots and FCurrentNode are the state shared by these
 * steps, and tree nodes refer to parts by index, so the tree must be rebuilt whenever FSlots gets
 * a new text.
 */
#include "fmPhrase.h"

#include "data/utDataSource.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controls/utDataSetModel.h"
#include "sheets/fields/utCustomField.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role that holds a part's index in FSlots, which is how PhraseTreeChange gets from a
// node back to its part. It lies above Qt::UserRole, clear of the roles Qt uses itself.
enum { NodeIndexRole = Qt::UserRole + 1 };

// The two pictures of the phrase tree: fixed text (0) and an input slot (1).
QIcon PartIcon(TPhrasePart::TKind kind) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == TPhrasePart::Fixed) {
        p.setPen(QColor(90, 90, 90));
        p.setBrush(QColor(235, 235, 235));
        // The half-pixel edges put the one-pixel pen squarely on whole pixels: the left edge at
        // 2.5 covers 2 to 3, which keeps it sharp under antialiasing.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(5, 6), QPointF(11, 6));
        p.drawLine(QPointF(5, 9), QPointF(11, 9));
    } else {
        p.setPen(QColor(0, 90, 170));
        p.setBrush(QColor(255, 246, 200));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(4, 5.5), QPointF(4, 10.5));
    }
    return QIcon(pixmap);
}

// Accepts both the main Return key and the keypad's Enter. The type test has to come first,
// because the cast is valid only for key events.
bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The phrases pointer is moved into FPhrases, so the body must use the member and not the
// parameter. BuildControls runs first because the grid it creates is given its model further down.
TPhraseForm::TPhraseForm(TDataSetPtr phrases, TCustomField* field, int recId, QWidget* parent)
    : QDialog(parent), FPhrases(std::move(phrases)), FField(field), FRecID(recId) {
    setObjectName(QStringLiteral("PhraseForm"));
    setWindowTitle(QStringLiteral("取习惯用语"));
    BuildControls();
    if (FPhrases) {
        // The configured order; rows of the same place keep their ids' order.
        if (FPhrases->FindField(QStringLiteral("DisplayOrder")))
            FPhrases->SetSort(QStringLiteral("DisplayOrder ASC,PhraseID ASC"));
        // Hides all fields first, so that just the three listed below appear, whatever else the
        // query returned. A listed field that is absent is skipped.
        for (int i = 0; i < FPhrases->FieldCount(); ++i)
            FPhrases->Field(i)->SetVisible(false);
        const struct {
            const char* Name;
            const char* Label;
        } columns[] = {{"PhraseID", "标识"}, {"PhraseCode", "简称"}, {"PhraseContent", "内容"}};
        for (const auto& c : columns)
            if (TDataField* f = FPhrases->FindField(QString::fromLatin1(c.Name))) {
                f->SetVisible(true);
                f->SetDisplayLabel(QString::fromUtf8(c.Label));
            }
        FPhrases->First();
    }
    FSource = new TDataSource(FPhrases.get(), this);
    FSource->SetAutoEdit(false);
    FModel = new TDataSetModel(FSource, this);
    FModel->SetReadOnly(true);
    FPhraseGrid->setModel(FModel);
    FPhraseGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FPhraseGrid->setColumnWidth(0, 50);
    FPhraseGrid->setColumnWidth(1, 80);
    FPhraseGrid->horizontalHeader()->setStretchLastSection(true);
    // Must follow setModel, which gives the view a new selection model. The row comparison ends
    // the round trip between grid and data set: a selection made by PhraseGridRowChanged already
    // matches the model's row and goes no further.
    connect(FPhraseGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != FModel->CurrentRow())
                    FModel->SetCurrentRow(current.row());
            });
    connect(FSource, &TDataSource::DataSetScrolled, this, &TPhraseForm::PhraseGridRowChanged);
    // First ran before the source existed and the signal was connected, so the opening phrase has
    // to be shown by a direct call.
    PhraseGridRowChanged();
}

// FSource and FModel are children of the dialog and are deleted by the QObject base, after the
// members, FPhrases among them, are gone. Detaching them here keeps them from pointing at released
// data in between.
TPhraseForm::~TPhraseForm() {
    // The model lets go of the rows before they go.
    FModel->SetDataSource(nullptr);
    FSource->SetDataSet(nullptr);
}

void TPhraseForm::BuildControls() {
    resize(560, 500);
    auto* layout = new QVBoxLayout(this);

    auto* codeRow = new QHBoxLayout;
    FLabel2 = new QLabel(QStringLiteral("请输入习惯用语简称："), this);
    FLabel2->setObjectName(QStringLiteral("Label2"));
    FPhraseCodeEdit = new QLineEdit(this);
    FPhraseCodeEdit->setObjectName(QStringLiteral("PhraseCodeEdit"));
    FPhraseCodeEdit->setMaxLength(10);
    FLocateBtn = new QPushButton(QStringLiteral("定位"), this);
    FLocateBtn->setObjectName(QStringLiteral("cxButton3"));
    codeRow->addWidget(FLabel2);
    codeRow->addWidget(FPhraseCodeEdit, 1);
    codeRow->addWidget(FLocateBtn);
    layout->addLayout(codeRow);

    FPhraseGrid = new QTableView(this);
    FPhraseGrid->setObjectName(QStringLiteral("PhraseGrid"));
    FPhraseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FPhraseGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FPhraseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPhraseGrid->verticalHeader()->hide();
    FPhraseGrid->verticalHeader()->setDefaultSectionSize(FPhraseGrid->fontMetrics().height() + 6);
    FPhraseGrid->setWordWrap(false);
    layout->addWidget(FPhraseGrid, 3);

    FLabel3 = new QLabel(QStringLiteral("选择的习惯用语内容："), this);
    FLabel3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(FLabel3);
    auto* partsRow = new QHBoxLayout;
    FPhraseMemo = new QPlainTextEdit(this);
    FPhraseMemo->setObjectName(QStringLiteral("PhraseMemo"));
    FPhraseMemo->setReadOnly(true);
    FPhraseTree = new QTreeWidget(this);
    FPhraseTree->setObjectName(QStringLiteral("PhraseTree"));
    FPhraseTree->setHeaderHidden(true);
    FPhraseTree->setRootIsDecorated(false);
    partsRow->addWidget(FPhraseMemo, 3);
    partsRow->addWidget(FPhraseTree, 2);
    layout->addLayout(partsRow, 2);

    auto* inputRow = new QHBoxLayout;
    FLabel1 = new QLabel(QStringLiteral("输入内容："), this);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FInputEdit = new QLineEdit(this);
    FInputEdit->setObjectName(QStringLiteral("InputEdit"));
    FInputEdit->setMaxLength(200);
    // Stays disabled until a phrase with a slot is current.
    FInputEdit->setEnabled(false);
    inputRow->addWidget(FLabel1);
    inputRow->addWidget(FInputEdit, 1);
    layout->addLayout(inputRow);

    auto* buttons = new QHBoxLayout;
    FOKBtn = new QPushButton(QStringLiteral("确定"), this);
    FOKBtn->setObjectName(QStringLiteral("OKBtn"));
    FCancelBtn = new QPushButton(QStringLiteral("取消"), this);
    FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter belongs to the code and input edits; it never closes the window by itself.
    for (QPushButton* b : {FLocateBtn, FOKBtn, FCancelBtn})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(FOKBtn);
    buttons->addWidget(FCancelBtn);
    layout->addLayout(buttons);

    connect(FLocateBtn, &QPushButton::clicked, this, &TPhraseForm::cxButton3Click);
    connect(FOKBtn, &QPushButton::clicked, this, &TPhraseForm::OKBtnClick);
    connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FPhraseTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { PhraseTreeChange(current); });
    // textEdited fires for the user's typing but not for setText or clear, so filling the edit
    // from a part does not come back as an edit.
    connect(FInputEdit, &QLineEdit::textEdited, this, &TPhraseForm::InputEditChange);
    FPhraseCodeEdit->installEventFilter(this);
    FInputEdit->installEventFilter(this);
}

// Returning true swallows the key, so neither the edit nor the dialog handles Enter again. An
// unknown code is passed over silently here, while the locate button shows a warning for it.
bool TPhraseForm::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnterKey(event)) {
        if (watched == FPhraseCodeEdit) {
            LocateCode(FPhraseCodeEdit->text());
            return true;
        }
        if (watched == FInputEdit) {
            InputEditEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ignores case, so "ab" finds "AB". A hit moves the data set's current record, and the scroll
// signal then refreshes the window; nothing else needs calling.
bool TPhraseForm::LocateCode(const QString& code) {
    if (!FPhrases || !FPhrases->Active())
        return false;
    return FPhrases->Locate(QStringLiteral("PhraseCode"), code, loCaseInsensitive);
}

void TPhraseForm::cxButton3Click() {
    const QString code = FPhraseCodeEdit->text();
    if (!LocateCode(code))
        ShowWarning(QStringLiteral("无法定位到简称为“") + code + QStringLiteral("”的惯用语！"));
}

// Rebuilds everything below the grid for the current record. With no data set, an inactive one or
// an empty one, FResolved stays empty and the previous phrase's parts are cleared away.
void TPhraseForm::PhraseGridRowChanged() {
    const int row = FModel->CurrentRow();
    // Brings the grid along when the record moved by other means, such as LocateCode. Skipping an
    // equal row avoids a needless second selection.
    if (row >= 0 && FPhraseGrid->currentIndex().row() != row)
        FPhraseGrid->setCurrentIndex(FModel->index(row, 0));
    FResolved.clear();
    if (FPhrases && FPhrases->Active() && !FPhrases->IsEmpty()) {
        const int id = FPhrases->FieldByName(QStringLiteral("PhraseID")).AsInteger();
        // Each phrase is resolved once per window and kept by its PhraseID. The cache holds the
        // resolved text without slot input, so what was typed is not kept there when the user
        // moves to another phrase.
        auto cached = FCache.constFind(id);
        if (cached == FCache.constEnd())
            cached = FCache.insert(
                id, ResolvePhrase(FPhrases->FieldByName(QStringLiteral("PhraseContent")).AsString(), FField,
                                  FRecID));
        FResolved = *cached;
    }
    FSlots.SetText(FResolved);
    FCurrentNode = -1;
    // Clearing the tree would otherwise emit current-item changes and run PhraseTreeChange while
    // the nodes are still being replaced.
    FPhraseTree->blockSignals(true);
    FPhraseTree->clear();
    for (int i = 0; i < FSlots.Count(); ++i) {
        const TPhrasePart& part = FSlots.Parts().at(i);
        auto* node = new QTreeWidgetItem(FPhraseTree, QStringList{part.NodeText()});
        node->setIcon(0, PartIcon(part.Kind));
        node->setData(0, NodeIndexRole, i);
    }
    FPhraseTree->blockSignals(false);
    FInputEdit->clear();
    FInputEdit->setEnabled(FResolved.contains(u'#'));
    FPhraseMemo->setPlainText(FSlots.Text());
    // Starts at the first slot so that the user can type at once, or at the first part when there
    // is nothing to fill in. This comes last because PhraseTreeChange then has the final say on
    // whether the input edit is enabled.
    if (FSlots.Count() > 0)
        SelectNode(FSlots.HasSlots() ? FSlots.FirstSlot() : 0);
}

void TPhraseForm::SelectNode(int index) {
    if (index < 0 || index >= FPhraseTree->topLevelItemCount())
        return;
    QTreeWidgetItem* node = FPhraseTree->topLevelItem(index);
    // setCurrentItem emits nothing for a node that is already current, so the handler is called
    // directly to reload the edit and its focus.
    if (FPhraseTree->currentItem() == node)
        PhraseTreeChange(node);
    else
        FPhraseTree->setCurrentItem(node);
}

void TPhraseForm::PhraseTreeChange(QTreeWidgetItem* node) {
    // The node is null when the tree loses its current item; -1 then stands for no part.
    FCurrentNode = node ? node->data(0, NodeIndexRole).toInt() : -1;
    if (!FSlots.IsSlot(FCurrentNode)) {
        FInputEdit->setEnabled(false);
        return;
    }
    // Enabled before setFocus, since a disabled widget cannot take the focus.
    FInputEdit->setEnabled(true);
    FInputEdit->setText(FSlots.Parts().at(FCurrentNode).Value);
    FInputEdit->setFocus();
}

void TPhraseForm::InputEditChange(const QString& text) {
    if (!FSlots.IsSlot(FCurrentNode))
        return;
    // The value is stored first because the node's caption is read back from the part. The memo is
    // then put together from the text before the slot, the typed text and the text after it.
    FSlots.SetValue(FCurrentNode, text);
    if (QTreeWidgetItem* node = FPhraseTree->topLevelItem(FCurrentNode))
        node->setText(0, FSlots.Parts().at(FCurrentNode).NodeText());
    FPhraseMemo->setPlainText(FSlots.Before(FCurrentNode) + text + FSlots.After(FCurrentNode));
}

void TPhraseForm::InputEditEnter() {
    // A negative index means there is no slot to go to, and the selection stays where it is.
    const int next = FSlots.NextSlot(FCurrentNode);
    if (next >= 0)
        SelectNode(next);
}

void TPhraseForm::OKBtnClick() {
    const QString text = FPhraseMemo->toPlainText();
    // A text that is too long keeps the window open with the slots as they are, so the user can
    // shorten the input.
    if (PhraseTooLong(text)) {
        ShowWarning(QStringLiteral("习惯用语内容长度不能超过255！"));
        return;
    }
    // Set whether or not there is a field, so a caller without one still gets the text through
    // Result.
    FResult = text;
    if (FField)
        PasteIntoField(text);
    accept();
}

// Pastes through the clipboard, which replaces its former content and leaves the phrase there.
// Line edits, plain text edits and rich text edits are handled; with another kind of control the
// text only reaches the clipboard.
void TPhraseForm::PasteIntoField(const QString& text) {
    QWidget* control = FField->Control;
    if (!control)
        return;
    QApplication::clipboard()->setText(text);
    try {
        // The data set is asked for edit mode before the control's text changes. If that throws,
        // the error is shown and nothing is pasted.
        if (TDataSet* ds = FField->DataSetOf(); ds && ds->Active())
            ds->Edit();
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    // The text goes in at the caret, over a selection, as the clerk's own paste would.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->paste();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->paste();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->paste();
}

// Returns an empty string when loading fails, when there are no phrases and when the user cancels,
// so the caller cannot tell these apart from the result.
QString TPhrasePicker::ShowPhrases(TCustomField* field, int recId, int bizId, int userId) {
    Q_UNUSED(userId);
    TDataSetPtr phrases;
    try {
        phrases = LoadPhrases(bizId);
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return QString();
    }
    if (!phrases || phrases->IsEmpty()) {
        ShowInfo(QStringLiteral("该案卷无相应的惯用语"));
        return QString();
    }
    // Uses the window that holds the field's control as parent, so the dialog opens over it;
    // without a control the active window serves.
    QWidget* parent = field && field->Control ? field->Control->window() : QApplication::activeWindow();
    // The form gets its own copy of the pointer, while the local one outlives the form and keeps
    // the data set alive until the form is destroyed.
    TPhraseForm form(phrases, field, recId, parent);
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.Result();
}
