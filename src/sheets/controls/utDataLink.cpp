/*
 * Ties one control to one column of a data source and moves values both ways between them. Signals
 * from the source lead to ShowValue, which fills the control according to its widget class. User
 * input goes through BeginEdit, which puts the data set into edit state, and is later written by
 * UpdateRecord and StoreVariant. Three flags keep these paths apart: FShowing marks text the link
 * writes itself, FStoring marks a write to the field in progress, and FModified marks input not
 * yet stored. ShowValue ends by clearing FModified, so calling it drops whatever was typed.
 */
#include "utDataLink.h"

#include "data/utNumberValidator.h"
#include "platform/qxError.h"
#include "platform/utEditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <memory>

namespace {
// Dynamic property on the control that holds its link as a QObject pointer; Of() reads it back.
const char* const kLinkProperty = "qxFieldDataLink";
}

TFieldDataLink::TFieldDataLink(QWidget* control, TDataSource* source, const QString& fieldName)
    : QObject(control), FControl(control), FFieldName(fieldName) {
    control->setProperty(kLinkProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    control->installEventFilter(this);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // textEdited is emitted for user input and not for setText, so filling the edit does not
        // come back as typing.
        connect(edit, &QLineEdit::textEdited, this, &TFieldDataLink::OnUserEdit);
        // Return also finishes editing while the focus stays in the edit, so the text is stored
        // here as well as in eventFilter.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (FModified)
                UpdateRecord();
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        // Unlike textEdited, textChanged also fires when the link sets the text itself. The
        // FShowing test in OnUserEdit is what keeps a shown value from starting an edit.
        connect(plain, &QPlainTextEdit::textChanged, this, &TFieldDataLink::OnUserEdit);
        connect(plain, &QPlainTextEdit::cursorPositionChanged, this, &TFieldDataLink::NoteCursor);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        connect(rich, &QTextEdit::textChanged, this, &TFieldDataLink::OnUserEdit);
        connect(rich, &QTextEdit::cursorPositionChanged, this, &TFieldDataLink::NoteCursor);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (box->lineEdit()) {
            connect(box->lineEdit(), &QLineEdit::textEdited, this, &TFieldDataLink::OnUserEdit);
            // Focus events of the box and of its inner edit then both reach eventFilter.
            box->lineEdit()->installEventFilter(this);
        }
        // activated comes from a choice by the user, even of the item already shown, and not from
        // setCurrentIndex. A choice is stored at once; if no edit can start, ShowValue puts the
        // old item back.
        connect(box, &QComboBox::activated, this, [this, box](int) {
            if (FShowing)
                return;
            if (!BeginEdit()) {
                ShowValue();
                return;
            }
            FModified = true;
            StoreVariant(box->currentText());
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // clicked is not emitted by setChecked, so ShowValue can set the tick without storing it
        // again.
        connect(check, &QCheckBox::clicked, this, [this](bool checked) {
            if (FShowing)
                return;
            if (!BeginEdit()) {
                ShowValue();
                return;
            }
            FModified = true;
            TDataField* f = Field();
            // A boolean column gets true or false unless SetCheckValues was called; other columns
            // get FChecked or FUnchecked. With the defaults, ticking the box on a text column
            // stores "1".
            QVariant on = FChecked;
            QVariant off = FUnchecked;
            if (!FCustomCheckValues && f && f->Kind() == TFieldKind::Boolean) {
                on = true;
                off = false;
            }
            // The click has already changed the tick, so a refused value must be followed by
            // showing the field's value again.
            if (!StoreVariant(checked ? on : off))
                ShowValue();
        });
    }
    // These must be set before SetDataSource, whose ShowValue compares the column's value with
    // FChecked.
    FChecked = QStringLiteral("1");
    FUnchecked = QStringLiteral("0");
    SetDataSource(source);
}

// Clears the stored pointer, so that Of() returns null for a control that outlives its link.
TFieldDataLink::~TFieldDataLink() {
    if (FControl)
        FControl->setProperty(kLinkProperty, QVariant());
}

TFieldDataLink* TFieldDataLink::Of(const QWidget* control) {
    if (!control)
        return nullptr;
    return qobject_cast<TFieldDataLink*>(control->property(kLinkProperty).value<QObject*>());
}

// Binds the link to another source, or to none when source is null. The old connections are cut
// first so that the former source no longer drives the control. Typed text not yet stored is
// dropped, since it belonged to the former binding.
void TFieldDataLink::SetDataSource(TDataSource* source) {
    for (const auto& c : FSourceConnections)
        disconnect(c);
    FSourceConnections.clear();
    FSource = source;
    if (FSource) {
        // Signals that arrive while StoreVariant is writing are ignored; redrawing at that moment
        // would replace the text being stored.
        auto show = [this] {
            if (!FStoring)
                ShowValue();
        };
        FSourceConnections << connect(FSource, &TDataSource::ActiveChanged, this, show);
        FSourceConnections << connect(FSource, &TDataSource::DataSetChanged, this, show);
        FSourceConnections << connect(FSource, &TDataSource::DataSetScrolled, this, show);
        // A null field stands for the whole record; otherwise a change of another column leaves
        // this control, and anything typed in it, alone.
        FSourceConnections << connect(FSource, &TDataSource::RecordChanged, this, [this](TDataField* field) {
            if (!FStoring && (!field || field == Field()))
                ShowValue();
        });
        FSourceConnections << connect(FSource, &TDataSource::StateChanged, this, [this] {
            UpdateReadOnly();
            if (FSource && FSource->State() == TDataSetState::Browse && FModified && !FStoring)
                ShowValue(); // the edit was cancelled
        });
        FSourceConnections << connect(FSource, &TDataSource::UpdateRecord, this, [this] {
            // Text that cannot be stored stops the post: the clerk's text stays and is
            // never replaced by the old value without a word.
            if (FModified && !UpdateRecord())
                if (TDataField* f = Field())
                    f->DataSet().RejectUpdate(*f, RefusalMessage(*f, ControlText()));
        });
        // A changed layout can alter whether the column is read-only or how it is formatted. Typed
        // text is kept: the redraw is skipped while FModified is set.
        FSourceConnections << connect(FSource, &TDataSource::LayoutChanged, this, [this](TDataField* field) {
            if (!field || field == Field()) {
                UpdateReadOnly();
                if (!FModified)
                    ShowValue();
            }
        });
        FSourceConnections << connect(FSource, &QObject::destroyed, this, [this] {
            // FSource must be null before ShowValue runs, so that Field() returns null and the
            // dying source is not asked for its data set.
            FSource = nullptr;
            ShowValue();
            UpdateReadOnly();
        });
    }
    FModified = false;
    ShowValue();
    UpdateReadOnly();
}

// Switches to another column of the same source. Text typed for the former column is dropped, so
// it cannot end up in the new one.
void TFieldDataLink::SetFieldName(const QString& name) {
    FFieldName = name;
    FModified = false;
    ShowValue();
    UpdateReadOnly();
}

// The column is looked up by name on each call instead of being kept, so closing or reopening the
// data set leaves no stale field pointer here. Callers must expect null.
TDataField* TFieldDataLink::Field() const {
    if (!FSource || FFieldName.isEmpty())
        return nullptr;
    TDataSet* ds = FSource->DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(FFieldName);
}

// From here on the given values also apply to boolean columns, in showing and in storing; nothing
// in the link switches back to the default values.
void TFieldDataLink::SetCheckValues(const QVariant& checked, const QVariant& unchecked) {
    FChecked = checked;
    FUnchecked = unchecked;
    FCustomCheckValues = true;
    ShowValue();
}

void TFieldDataLink::Reset() {
    FModified = false;
    ShowValue();
}

// Fills the control from the field, or empties it when there is no field. It discards unsaved
// input, so callers that must keep typed text test FModified first.
void TFieldDataLink::ShowValue() {
    if (!FControl)
        return;
    // Setting the text of a memo emits its change signals at once; the flag makes OnUserEdit and
    // NoteCursor ignore them.
    FShowing = true;
    TDataField* f = Field();
    // A control that passes its focus on to another widget counts as focused when that widget has
    // it.
    const bool focused =
        FControl->hasFocus() || (FControl->focusProxy() && FControl->focusProxy()->hasFocus());
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data())) {
        const TEditMask mask(f ? f->EditMask() : QString());
        // Mask and validator are set before the text, because a QLineEdit fits its text to the
        // mask in force. A masked edit gets no number validator from the link.
        edit->setInputMask(mask.IsEmpty() ? QString() : mask.ToQtInputMask());
        UpdateValidator(edit, mask.IsEmpty() ? f : nullptr);
        if (!f)
            edit->clear();
        else if (!mask.IsEmpty())
            edit->setText(f->IsNull() ? QString() : mask.FormatText(f->EditText()));
        else
            edit->setText(focused ? f->EditText() : f->DisplayText());
    } else if (qobject_cast<QPlainTextEdit*>(FControl.data()) || qobject_cast<QTextEdit*>(FControl.data())) {
        // A memo the clerk is in keeps its text and cursor while its table is read
        // again (the column is missing, or another row current, for that moment).
        const QString text = f ? f->AsString() : QString();
        // Unchanged text is left alone, which keeps cursor and selection. If the memo showed "abc"
        // with the cursor noted at 2, and another row's text came in between, showing "abc" again
        // puts the cursor back at 2. Other text keeps the present position when focused and starts
        // at 0 when not.
        if ((f || !focused) && ControlText() != text)
            RestoreText(text, text == FNotedText ? FNotedCursor : (focused ? CursorPosition() : 0));
    } else if (auto* box = qobject_cast<QComboBox*>(FControl.data())) {
        // In a box that is not editable, a text missing from the items makes findText return -1,
        // which leaves nothing selected.
        const QString text = f ? f->DisplayText() : QString();
        if (box->isEditable())
            box->setCurrentText(text);
        else
            box->setCurrentIndex(box->findText(text));
    } else if (auto* check = qobject_cast<QCheckBox*>(FControl.data())) {
        // Null and any value that does not equal the checked value show as unticked, so a column
        // holding "2" looks the same as one holding "0" under the defaults.
        bool on = false;
        if (f && !f->IsNull()) {
            if (!FCustomCheckValues && f->Kind() == TFieldKind::Boolean)
                on = f->AsBoolean();
            else
                on = CompareValues(f->Value(), FChecked) == 0;
        }
        check->setChecked(on);
    } else if (auto* label = qobject_cast<QLabel*>(FControl.data())) {
        if (f && f->Kind() == TFieldKind::Blob) {
            // Bytes that cannot be read as a picture clear the label, so the picture of the
            // previous row does not stay visible.
            QPixmap picture;
            if (!f->IsNull() && picture.loadFromData(f->AsBytes()))
                label->setPixmap(picture);
            else
                label->clear();
        } else {
            label->setText(f ? f->DisplayText() : QString());
        }
    }
    FModified = false;
    FShowing = false;
}

// Gives the edit a validator that fits the column, or removes the link's own one when field is
// null or not numeric. ShowValue calls this for each redraw, so a validator with the same decimals
// and sign rule is kept.
void TFieldDataLink::UpdateValidator(QLineEdit* edit, const TDataField* field) {
    // Only a number column gets one; a validator the control brought along stays.
    std::unique_ptr<TNumberValidator> wanted(TNumberValidator::ForField(field, nullptr));
    if (edit->validator() && edit->validator() != FValidator.data())
        return;
    if (!wanted) {
        if (FValidator) {
            edit->setValidator(nullptr);
            delete FValidator;
        }
        return;
    }
    if (FValidator && FValidator->Decimals() == wanted->Decimals() &&
        FValidator->Negative() == wanted->Negative())
        return;
    delete FValidator;
    FValidator = wanted.release();
    // The edit owns the validator from here on; FValidator is a guarded pointer and turns null if
    // the edit deletes it.
    FValidator->setParent(edit);
    edit->setValidator(FValidator);
}

// Text controls become read-only, which still lets the user select and copy. Combo boxes and check
// boxes have no such state and are disabled instead.
void TFieldDataLink::UpdateReadOnly() {
    if (!FControl)
        return;
    TDataField* f = Field();
    const bool readOnly = !f || f->ReadOnly() || !f->DataSet().CanModify();
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data()))
        edit->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data()))
        plain->setReadOnly(readOnly);
    else if (auto* rich = qobject_cast<QTextEdit*>(FControl.data()))
        rich->setReadOnly(readOnly);
    else if (auto* box = qobject_cast<QComboBox*>(FControl.data()))
        box->setEnabled(!readOnly);
    else if (auto* check = qobject_cast<QCheckBox*>(FControl.data()))
        check->setEnabled(!readOnly);
}

// Brings the data set into edit state before a value is changed. A data set already in Edit or
// Insert is accepted without asking AutoEdit; from another state both CanModify and AutoEdit are
// required. An EQxError from Edit() becomes false, with its text in LastError().
bool TFieldDataLink::BeginEdit() {
    TDataField* f = Field();
    if (!f || f->ReadOnly())
        return false;
    TDataSet& ds = f->DataSet();
    if (ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert)
        return true;
    if (!ds.CanModify() || !FSource->AutoEdit())
        return false;
    try {
        return ds.Edit();
    } catch (const EQxError& e) {
        FLastError = e.Message();
        return false;
    }
}

void TFieldDataLink::OnUserEdit() {
    if (FShowing)
        return;
    // Starting the edit of a table without rows appends one, and showing the new row
    // (with its defaults) would wipe out the key that made it: what the clerk typed
    // is put back.
    const QString typed = ControlText();
    const int cursor = CursorPosition();
    if (!BeginEdit()) {
        ShowValue();
        return;
    }
    if (ControlText() != typed)
        RestoreText(typed, cursor);
    // Set after BeginEdit, because a redraw caused by starting the edit clears the flag.
    FModified = true;
}

// Skipped while the link fills the control, so a passing redraw does not overwrite the position
// the user left.
void TFieldDataLink::NoteCursor() {
    if (FShowing)
        return;
    FNotedText = ControlText();
    FNotedCursor = CursorPosition();
}

// Gives -1 for controls without a text cursor, such as check boxes and boxes that are not
// editable.
int TFieldDataLink::CursorPosition() const {
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data()))
        return edit->cursorPosition();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data()))
        return plain->textCursor().position();
    if (auto* rich = qobject_cast<QTextEdit*>(FControl.data()))
        return rich->textCursor().position();
    if (auto* box = qobject_cast<QComboBox*>(FControl.data()); box && box->lineEdit())
        return box->lineEdit()->cursorPosition();
    return -1;
}

void TFieldDataLink::RestoreText(const QString& text, int cursor) {
    // ShowValue calls this with the flag already set, so the former value is restored at the end
    // instead of false.
    const bool showing = FShowing;
    FShowing = true;
    auto placeCursor = [cursor](auto* textEdit) {
        QTextCursor c = textEdit->textCursor();
        // characterCount includes the closing paragraph mark: "abc" counts 4, so the last valid
        // position is 3. A cursor of 10 becomes 3, and -1 becomes 0.
        c.setPosition(qBound(0, cursor, int(textEdit->document()->characterCount()) - 1));
        textEdit->setTextCursor(c);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data())) {
        edit->setText(text);
        edit->setCursorPosition(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data())) {
        plain->setPlainText(text);
        placeCursor(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(FControl.data())) {
        rich->setPlainText(text);
        placeCursor(rich);
    } else if (auto* box = qobject_cast<QComboBox*>(FControl.data())) {
        box->setEditText(text);
        if (box->lineEdit())
            box->lineEdit()->setCursorPosition(cursor);
    }
    FShowing = showing;
}

// Rich text is read as plain text, so its formatting is not stored. Check boxes and labels give an
// empty string.
QString TFieldDataLink::ControlText() const {
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data()))
        return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data()))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(FControl.data()))
        return rich->toPlainText();
    if (auto* box = qobject_cast<QComboBox*>(FControl.data()))
        return box->currentText();
    return QString();
}

// Writes a value to the field and turns a refusal (EQxError) into false. On refusal FModified is
// not cleared, so the typed text still counts as unsaved and the next UpdateRecord tries it again.
bool TFieldDataLink::StoreVariant(const QVariant& value) {
    TDataField* f = Field();
    if (!f)
        return false;
    FStoring = true;
    bool ok = true;
    try {
        f->SetValue(value);
        FModified = false;
        FLastError.clear();
    } catch (const EQxError& e) {
        ok = false;
        FLastError = e.Message();
    }
    // Cleared before StoreFailed is emitted, so that a receiver which changes the data set gets
    // the control redrawn as usual.
    FStoring = false;
    if (!ok)
        Q_EMIT StoreFailed(FLastError);
    return ok;
}

QString TFieldDataLink::RefusalMessage(const TDataField& field, const QString& text) {
    QString what;
    if (IsNumericKind(field.Kind()))
        what = QStringLiteral("不是有效的数字");
    else if (IsDateKind(field.Kind()))
        what = QStringLiteral("不是有效的日期");
    else
        what = QStringLiteral("不能保存");
    // All three texts go into one arg() call, so a "%1" typed by the user is shown as it is and
    // not filled in.
    return QStringLiteral("字段“%1”的值“%2”%3，请重新输入。").arg(field.DisplayLabel(), text, what);
}

// Stores the pending text of the control. Returns true when there is nothing to store, and false
// when the column is gone or refuses the value.
bool TFieldDataLink::UpdateRecord() {
    if (!FModified)
        return true;
    TDataField* f = Field();
    if (!f)
        return false;
    if (qobject_cast<QCheckBox*>(FControl.data()) || qobject_cast<QLabel*>(FControl.data()))
        return true; // stored right away
    QString text = ControlText();
    QVariant value = text;
    if (qobject_cast<QLineEdit*>(FControl.data()) && !f->EditMask().isEmpty()) {
        // Qt leaves the blanks out of a masked edit's text: an edit with nothing but
        // the mask's literals is empty.
        const TEditMask mask(f->EditMask());
        // A date mask with dashes and no digits typed gives "--", which holds no letter or number
        // and is stored as null.
        const bool blank =
            std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
        if (blank || mask.IsEmptyText(text))
            value = QVariant();
        else
            value = mask.TextToValue(text);
    } else if (!f->IsTextField() && text.trimmed().isEmpty()) {
        // Clearing a number or date column means null. A text column skips this and stores the
        // empty text or the blanks as typed.
        value = QVariant();
    }
    return StoreVariant(value);
}

bool TFieldDataLink::SetImageData(const QByteArray& bytes) {
    if (!BeginEdit())
        return false;
    FModified = true;
    const bool ok = StoreVariant(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    // Needed after success, since redraws are ignored during the store, and after a refusal, to
    // bring back the old picture and clear FModified.
    ShowValue();
    return ok;
}

// Leaving the control stores the typed text and then shows the field's own form of it. If the
// store fails, the text stays as typed. The event is passed on in either case.
bool TFieldDataLink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (FModified && UpdateRecord())
            ShowValue();
    } else if (event->type() == QEvent::FocusIn && watched == FControl && !FModified) {
        if (qobject_cast<QLineEdit*>(FControl.data()))
            ShowValue(); // the edit text replaces the display text
    }
    return QObject::eventFilter(watched, event);
}
