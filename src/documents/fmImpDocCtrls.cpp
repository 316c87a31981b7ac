/*
 * Draws and edits one line of a document list: a frame with child editors, plus the single-line
 * text box that two of them use. A change by the clerk goes from the Qt signal through a lambda in
 * the row's constructor to a std::function handler, which may be unset. Values set by code raise
 * the same signals, so both classes keep an FSetting flag up while they write, and the change is
 * not reported. Selection travels separately, through an event filter on the children. Read-only
 * and enabled are separate states, and SetReadOnly reads the enabled one.
 */
#include "fmImpDocCtrls.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>

#include "platform/utGbk.h"

namespace {
const QColor kSkyBlue(0xA6, 0xCA, 0xF0); // clSkyBlue
const QColor kCream(0xF0, 0xFB, 0xFF);   // clCream, as the system stores it (BGR)
} // namespace

// ---- memo ----------------------------------------------------------------------------

TImpDocMemo::TImpDocMemo(int maxLength, QWidget* parent) : QPlainTextEdit(parent), FMaxLength(maxLength) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // Qt's default margin is 4; with 2, more of the box's 22 pixels is left for the text.
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, &TImpDocMemo::OnChanged);
}

void TImpDocMemo::SetText(const QString& text) {
    // setPlainText emits textChanged before it returns, so the flag is needed just around this
    // call; OnChanged then leaves before it emits Edited.
    FSetting = true;
    setPlainText(Gbk::Truncate(text, FMaxLength));
    FSetting = false;
    UpdateHeight();
}

void TImpDocMemo::OnChanged() {
    if (FSetting)
        return;
    QString text = toPlainText();
    if (text.contains(u'\n') || Gbk::ByteLength(text) > FMaxLength) {
        // No line breaks, no more than the column holds (GBK bytes): what the clerk
        // typed past it is dropped.
        text.replace(u'\n', u' ');
        text = Gbk::Truncate(text, FMaxLength);
        // setPlainText enters this method again through textChanged; without the flag Edited would
        // go out twice for one keystroke. It also puts the cursor at the start, hence the move to
        // the end.
        FSetting = true;
        setPlainText(text);
        moveCursor(QTextCursor::End);
        FSetting = false;
    }
    Q_EMIT Edited(text);
}

void TImpDocMemo::keyPressEvent(QKeyEvent* event) {
    // The event stops here: passed on to the base class it would insert a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TImpDocMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    UpdateHeight();
}

void TImpDocMemo::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    // A pasted "a\r\nb" turns into "a b": the line feed becomes the space and the carriage return
    // goes. insertPlainText then raises textChanged, so the length limit is applied in OnChanged.
    text.replace(u'\n', u' ');
    text.remove(u'\r');
    insertPlainText(text);
}

// Measures the whole text as one line against the inner width. A box 383 wide with a frame of 1
// has 383 - 2 - 6 = 375 pixels of room, so a text of 375 keeps the low box and 376 takes the high
// one. Typing does not call this; the height settles when the focus leaves.
void TImpDocMemo::UpdateHeight() {
    const int room = width() - 2 * frameWidth() - 6;
    const bool wide = fontMetrics().horizontalAdvance(toPlainText()) > room;
    setFixedHeight(wide ? 33 : 22);
    move(x(), wide ? 7 : 13);
}

// ---- row ------------------------------------------------------------------------------

TImpDocCtrls::TImpDocCtrls(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ImpDocCtrls"));
    setFixedHeight(kHeight);
    setMinimumWidth(900);
    setAutoFillBackground(true);

    auto* seqBox = new QGroupBox(this);
    seqBox->setGeometry(0, 0, 20, kHeight);
    seqBox->setFlat(true);
    FSequence = new QLabel(seqBox);
    FSequence->setObjectName(QStringLiteral("SeqLabel"));
    FSequence->setGeometry(0, 12, 20, 16);
    FSequence->setAlignment(Qt::AlignCenter);

    FPresence = new QCheckBox(this);
    FPresence->setObjectName(QStringLiteral("PresenceBox"));
    FPresence->setGeometry(20, 12, 18, 16);

    auto* nameBox = new QGroupBox(this);
    nameBox->setGeometry(38, 0, 390, kHeight);
    nameBox->setFlat(true);
    FName = new TImpDocMemo(255, nameBox);
    FName->setObjectName(QStringLiteral("NameMemo"));
    FName->setGeometry(4, 13, 383, 22);

    FCount = new QSpinBox(this);
    FCount->setObjectName(QStringLiteral("CountEdit"));
    FCount->setGeometry(430, 9, 45, 22);
    // Values outside 1 … 100 are taken and answered by the window with a message.
    FCount->setRange(0, 999);
    FCount->setToolTip(QStringLiteral("要件份数只能介于1到100之间"));
    FCount->setButtonSymbols(QAbstractSpinBox::UpDownArrows);

    FKind = new QComboBox(this);
    FKind->setObjectName(QStringLiteral("KindBox"));
    FKind->setEditable(true);
    FKind->addItems({QStringLiteral("原件"), QStringLiteral("复印件"), QStringLiteral("原件和复印件")});
    // This limit counts characters, unlike the byte limit of the two memos.
    FKind->lineEdit()->setMaxLength(20);
    FKind->setGeometry(475, 9, 95, 22);

    FDescriptionBox = new QGroupBox(this);
    FDescriptionBox->setGeometry(572, 0, 255, kHeight);
    FDescriptionBox->setFlat(true);
    FDescription = new TImpDocMemo(240, FDescriptionBox);
    FDescription->setObjectName(QStringLiteral("DescriptionMemo"));
    FDescription->setGeometry(3, 13, 250, 22);

    // setChecked does not emit clicked, so SetChecked and the undo below need no FSetting guard.
    // When the signal arrives the box has already toggled, which makes !checked its earlier state.
    connect(FPresence, &QCheckBox::clicked, this, [this](bool checked) {
        if (FReadOnly) {
            // A read-only row keeps its tick, without a word.
            FPresence->setChecked(!checked);
            return;
        }
        if (OnPresenceChanged)
            OnPresenceChanged(this, checked);
    });
    connect(FName, &TImpDocMemo::Edited, this, [this](const QString& text) {
        if (!FSetting && OnNameChanged)
            OnNameChanged(this, text);
    });
    connect(FDescription, &TImpDocMemo::Edited, this, [this](const QString& text) {
        if (!FSetting && OnDescriptionChanged)
            OnDescriptionChanged(this, text);
    });
    connect(FCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FSetting && OnCountChanged)
            OnCountChanged(this, value);
    });
    connect(FKind, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!FSetting && OnKindChanged)
            OnKindChanged(this, text);
    });
    // Presses inside a memo arrive at its viewport and the focus at the memo itself, so both are
    // watched. One click can report the row more than once, and the OnSelected handler has to bear
    // repeats.
    for (QWidget* w :
         {static_cast<QWidget*>(FPresence), static_cast<QWidget*>(FName), static_cast<QWidget*>(FCount),
          static_cast<QWidget*>(FKind), static_cast<QWidget*>(FKind->lineEdit()),
          static_cast<QWidget*>(FDescription), static_cast<QWidget*>(FName->viewport()),
          static_cast<QWidget*>(FDescription->viewport()), static_cast<QWidget*>(seqBox),
          static_cast<QWidget*>(nameBox), static_cast<QWidget*>(FDescriptionBox),
          static_cast<QWidget*>(FSequence)})
        Watch(w);
    ApplyColour();
}

void TImpDocCtrls::Watch(QWidget* w) {
    w->installEventFilter(this);
}

bool TImpDocCtrls::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) && FEnabled &&
        OnSelected)
        OnSelected(this);
    return QFrame::eventFilter(watched, event);
}

void TImpDocCtrls::mousePressEvent(QMouseEvent* event) {
    if (FEnabled && OnSelected)
        OnSelected(this);
    QFrame::mousePressEvent(event);
}

void TImpDocCtrls::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The description is anchored left, top and right: it takes the room the row has.
    const int width = qMax(255, this->width() - FDescriptionBox->x());
    // In a row 900 wide the box gets 900 - 572 = 328 and the memo 323. UpdateHeight follows
    // because a new width can change whether the text fits.
    FDescriptionBox->resize(width, kHeight);
    FDescription->resize(width - 5, FDescription->height());
    FDescription->UpdateHeight();
}

void TImpDocCtrls::SetValues(const QString& name, int count, const QString& kind,
                             const QString& description) {
    // The memos guard themselves; this flag holds back the count and kind signals. The spin box
    // clamps to its range, so a count of 1200 would show as 999.
    FSetting = true;
    FName->SetText(name);
    FCount->setValue(count);
    FKind->setCurrentText(kind);
    FDescription->SetText(description);
    FSetting = false;
}

void TImpDocCtrls::SetCount(int count) {
    FSetting = true;
    FCount->setValue(count);
    FSetting = false;
}

void TImpDocCtrls::SetSequence(int sequence) {
    FSequence->setText(sequence > 0 ? QString::number(sequence) : QString());
}

void TImpDocCtrls::SetChecked(bool checked) {
    FPresence->setChecked(checked);
}

bool TImpDocCtrls::Checked() const {
    return FPresence->isChecked();
}

void TImpDocCtrls::SetCurrent(bool current) {
    FCurrent = current;
    ApplyColour();
}

void TImpDocCtrls::ApplyColour() {
    QPalette p = palette();
    p.setColor(QPalette::Window, FCurrent ? kCream : kSkyBlue);
    setPalette(p);
}

void TImpDocCtrls::SetRowEnabled(bool enabled) {
    FEnabled = enabled;
    for (QWidget* w : {static_cast<QWidget*>(FName), static_cast<QWidget*>(FCount),
                       static_cast<QWidget*>(FKind), static_cast<QWidget*>(FDescription)})
        w->setEnabled(enabled);
    // A disabled row no longer reports a selection, so it gives up the current colour too.
    // Enabling it again does not bring that colour back.
    if (!enabled)
        SetCurrent(false);
}

void TImpDocCtrls::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    FName->setReadOnly(readOnly);
    FDescription->setReadOnly(readOnly);
    FCount->setReadOnly(readOnly);
    FKind->lineEdit()->setReadOnly(readOnly);
    // A read-only line edit would still let the drop-down list change the text, so the whole box
    // is disabled. FEnabled counts as it is at this moment: set the row's enabling first.
    FKind->setEnabled(FEnabled && !readOnly);
}
