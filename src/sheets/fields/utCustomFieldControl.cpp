// The control side of TCustomField: binding a layout control, its events and the
// keyboard rules of the sheets.

#include "sheets/fields/utCustomField.h"

#include "data/utNumberValidator.h"
#include "platform/qxError.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utDataSetModel.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Single-line edits only: even an editable combo box fails this test, so it gets no date mask, no
// number key rules and no phrases command.
bool IsEditControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) != nullptr;
}

// Both the plain and the rich text editor count as memos, the controls in which Ctrl+Enter breaks
// the line.
bool IsMemoControl(const QWidget* w) {
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool IsGrid(const QWidget* w) {
    return qobject_cast<const Layout::TDBGrid*>(w) != nullptr;
}

// Nothing but the mask's literals: an empty masked date.
bool BlankMaskText(const QString& text) {
    // With the mask 9999-99-99 an untouched edit holds only dashes and blanks, which gives true; a
    // single typed digit gives false. An empty text also counts as blank.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

// Null gives false, so callers can pass the result of a failed column lookup straight in.
bool TCustomField::IsTextColumn(const TDataField* column) {
    if (!column)
        return false;
    const TFieldKind kind = column->Kind();
    return kind == TFieldKind::Memo || kind == TFieldKind::WideString || kind == TFieldKind::String;
}

QWidget* TCustomField::NextControl(QWidget* control) {
    if (!control)
        return nullptr;
    QWidget* window = control->window();
    // The focus chain is a ring, so the walk ends when it comes back to the start. Children of the
    // control, such as a grid's viewport, are passed over, or Enter would stay inside it. A widget
    // with a focus proxy is skipped because the focus would go to another widget.
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        if (w->window() != window || control->isAncestorOf(w) || w->focusProxy())
            continue;
        // isVisibleTo asks whether the control would show once the window does, so the search also
        // works while the window itself is hidden. Controls that take the focus by click only are
        // skipped.
        if (w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// ---- binding -----------------------------------------------------------------------

void TCustomField::InstallControlEvents(QWidget* control) {
    control->installEventFilter(this);
    if (auto* grid = qobject_cast<Layout::TDBGrid*>(control)) {
        // In-place editors appear on the viewport; they get the key rules too.
        grid->viewport()->installEventFilter(this);
    }
    // Buttons report through their signal, which also covers the keyboard. eventFilter therefore
    // leaves mouse releases on buttons out, or one click would run ControlClick twice.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this, button] { ControlClick(button); });
}

// Null only detaches: eventFilter then passes every event on. Masks, formats and grid settings are
// made from the columns found at the moment of the call, so the field's table has to be reachable
// by then.
void TCustomField::AttachControl(QWidget* control) {
    Control = control;
    if (!control)
        return;
    InstallControlEvents(control);
    if (!IsGrid(control))
        control->setVisible(Visible);
    // A field whose column is missing is coloured like a read-only one, as it cannot be filled in
    // either. An invalid sheet colour leaves that part of the palette as it was.
    if ((ReadOnly || ColumnMissing()) && Sheet) {
        QPalette palette = control->palette();
        const QColor back = Sheet->FieldBackColor();
        const QColor fore = Sheet->FieldForeColor();
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            if (back.isValid())
                palette.setColor(role, back);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            if (fore.isValid())
                palette.setColor(role, fore);
        control->setPalette(palette);
        control->setAutoFillBackground(true);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { ControlChange(edit); });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { ControlChange(memo); });
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        connect(rich, &QTextEdit::textChanged, this, [this, rich] { ControlChange(rich); });
    else if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { ControlChange(box); });

    if (IsEditControl(control) && DataTypeID == 6) {
        if (TDataField* column = GetField()) {
            // The length of the configured text decides: 10 characters, as in yyyy-MM-dd, mean a
            // date alone, while 16, as in yyyy-MM-dd hh:mm, add the time.
            const bool withTime = InFieldTypeCharInfo.size() > 10;
            column->SetDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd hh:mm")
                                              : QStringLiteral("yyyy-MM-dd"));
            // ControlChange compares with this exact date mask to find an emptied date, so the two
            // literals must stay the same. A read-only field gets the display format but no mask.
            if (!ReadOnly)
                column->SetEditMask(withTime ? QStringLiteral("9999-99-99 99:99")
                                             : QStringLiteral("9999-99-99"));
        }
    }
    // Clearing and filling the box changes its text, so an editable box gets its old text back
    // afterwards. The change signal is already connected here; ControlChange marks the sheet
    // modified only if the box has the focus.
    if (auto* box = qobject_cast<QComboBox*>(control); box && !ListTypeContent.isEmpty()) {
        const QString text = box->currentText();
        box->clear();
        // Blanks split too, so an item containing one must be quoted: high,very low gives three
        // items, high,"very low" gives two.
        box->addItems(SplitDelimited(ListTypeContent, u','));
        if (box->isEditable())
            box->setEditText(text);
        if (TFieldDataLink* link = TFieldDataLink::Of(box))
            link->Reset();
    }
    if (auto* grid = qobject_cast<Layout::TDBGrid*>(control)) {
        TDataSet* ds = ControlDataSet(grid);
        // Stays true only if no column that was found can be written. The count beside it keeps a
        // grid without any found column from being locked.
        bool allReadOnly = true;
        int columns = 0;
        for (Layout::TDBGridColumn& column : grid->Columns) {
            TDataField* data = ds && ds->Active() ? ds->FindField(column.FieldName) : nullptr;
            if (!data)
                continue;
            ++columns;
            if (!data->ReadOnly() && !column.ReadOnly)
                allReadOnly = false;
            if (!Sheet)
                continue;
            // The field of the column: one of this detail table's first.
            TCustomField* field = nullptr;
            // The same column name can occur in several tables of a sheet, so a field belonging to
            // this detail table wins. Only without one is the name looked up in the whole sheet.
            for (int i = 0; i < Sheet->FieldCount() && !field; ++i)
                if (TCustomField* f = Sheet->Field(i);
                    f && f->SeniorInFieldID == InFieldID &&
                    f->InFieldName.compare(column.FieldName, Qt::CaseInsensitive) == 0)
                    field = f;
            if (!field)
                if (const int i = Sheet->FieldIndexByName(column.FieldName); i >= 0)
                    field = Sheet->Field(i);
            if (field && !field->ListTypeContent.isEmpty())
                column.PickList = SplitDelimited(field->ListTypeContent, u',');
        }
        // No layout column matched a data column, so the table's own columns decide whether the
        // grid can be written.
        if (columns == 0 && ds && ds->Active())
            for (int i = 0; i < ds->FieldCount(); ++i) {
                ++columns;
                if (!ds->Field(i)->ReadOnly())
                    allReadOnly = false;
            }
        RefreshGridColumns(grid);
        if (columns > 0 && allReadOnly)
            SetGridReadOnly(grid, true);
    }
}

// ---- control events ---------------------------------------------------------------

void TCustomField::ControlChange(QWidget* sender) {
    if (!sender)
        return;
    // A value shown again (after a save, a scroll, a reformat) is no change of the
    // clerk's: the save state follows the data, not the control's text.
    if (const TFieldDataLink* shown = TFieldDataLink::Of(sender); shown && shown->Showing())
        return;
    // Text set by code while the focus is elsewhere must not mark the sheet modified. The ancestor
    // test covers controls whose inner widget holds the focus.
    const bool focused = sender->hasFocus() || sender->isAncestorOf(QApplication::focusWidget());
    if (focused && Sheet)
        Sheet->MarkModified(true);
    auto* edit = qobject_cast<QLineEdit*>(sender);
    TFieldDataLink* link = edit ? TFieldDataLink::Of(edit) : nullptr;
    TDataField* column = link ? link->Field() : nullptr;
    // While a date is being typed at least one digit is present, so a half-filled date is left
    // alone. Date-time edits have a different mask and are not cleared here.
    if (!column || column->EditMask() != QLatin1String("9999-99-99") || !BlankMaskText(edit->text()))
        return;
    // An emptied date edit clears its column at once.
    if (column->ReadOnly() || column->IsNull())
        return;
    try {
        // The table must be in edit mode before the column can be cleared. Edit can refuse by
        // returning false or by throwing, and both leave the value as it is.
        if (column->DataSet().Edit())
            column->Clear();
    } catch (const EQxError&) {
        // A table that is closed or read-only keeps the date.
    }
}

void TCustomField::ControlEnter(QWidget* sender) {
    if (!(IsEditControl(sender) || IsMemoControl(sender)) || !ColumnWritable())
        return;
    if (ISheetController* c = Controller())
        c->SetCommand(
            cmdPhrases, true,
            [self = QPointer<TCustomField>(this)] {
                if (self)
                    self->ShowPhrases();
            },
            true);
}

void TCustomField::ControlExit(QWidget* sender) {
    if (!(IsEditControl(sender) || IsMemoControl(sender)) || !ColumnWritable())
        return;
    if (ISheetController* c = Controller())
        c->SetCommand(cmdPhrases, true, nullptr, false);
}

// A field of this detail table is returned at once; otherwise the first field of that name in
// sheet order is used. Null when no column is selected or there is no sheet.
TCustomField* TCustomField::GridColumnField(QWidget* grid) const {
    const TDataField* column = GridSelectedField(grid);
    if (!column || !Sheet)
        return nullptr;
    TCustomField* byName = nullptr;
    for (int i = 0; i < Sheet->FieldCount(); ++i) {
        TCustomField* f = Sheet->Field(i);
        if (!f || f->InFieldName.compare(column->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        if (f->SeniorInFieldID == InFieldID)
            return f;
        if (!byName)
            byName = f;
    }
    return byName;
}

void TCustomField::ControlDblClick(QWidget* sender) {
    if (!IsGrid(sender))
        return;
    // The double click is handed to the field of the clicked column, whose kind may override it.
    // Without the test against this, a field that finds itself would call itself forever.
    if (TCustomField* field = GridColumnField(sender); field && field != this)
        field->ControlDblClick(sender);
}

// ---- keyboard -----------------------------------------------------------------------

bool TCustomField::ControlKeyPress(QWidget* sender, QChar key) {
    // Enter is swallowed even when no next control exists. Grids are excepted and keep their own
    // handling of it.
    if (key == u'\r' && !IsGrid(sender)) {
        if (QWidget* next = NextControl(sender))
            next->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!IsEditControl(sender) || !IsNumericField())
        return false;
    if (key == QChar(22)) {
        // Only a whole number is pasted (an integer for data type 1), read as the
        // number edits read what is typed.
        QString text = QGuiApplication::clipboard()->text();
        int pos = 0;
        const TNumberValidator number(DataTypeID != 1, true);
        // True blocks the paste. Text that is only the beginning of a number is not Acceptable and
        // is refused like plain words, and so is an empty clipboard.
        return number.validate(text, pos) != QValidator::Acceptable || text.isEmpty();
    }
    if (key == u'+')
        return true;
    if (key == u'.' && DataTypeID == 1)
        return true;
    return false;
}

// In a grid the selected column decides, not this field's own, so one grid can take numerals in
// its text columns and refuse them in its number columns.
bool TCustomField::ControlKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift) {
    const TDataField* column = nullptr;
    if (IsEditControl(sender) || IsMemoControl(sender))
        column = GetField();
    else if (IsGrid(sender))
        column = GridSelectedField(sender);
    else
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool alt = shift & Qt::AltModifier;
    if (!IsTextColumn(column)) {
        // The numeral keys mean nothing in a number: Ctrl+Alt+digit is not let through
        // as the digit (toolkits read Ctrl+Alt as AltGr and type the plain key).
        return column && ctrl && alt && key >= Qt::Key_0 && key <= Qt::Key_9;
    }
    static const char16_t* const roman[] = {u"Ⅰ", u"Ⅱ", u"Ⅲ", u"Ⅳ", u"Ⅴ", u"Ⅵ", u"Ⅶ", u"Ⅷ", u"Ⅸ"};
    static const char16_t* const chinese[] = {u"零", u"一", u"二", u"三", u"四",
                                              u"五", u"六", u"七", u"八", u"九"};
    QString text;
    // The Roman table starts at one and the Chinese table at zero: Ctrl+Alt+1 takes entry 0, Ⅰ,
    // while Ctrl+5 takes entry 5, 五. Ctrl+Alt+0 has no numeral and is reported as not handled.
    if (ctrl && alt && key >= Qt::Key_1 && key <= Qt::Key_9)
        text = QString::fromUtf16(roman[key - Qt::Key_1]);
    else if (ctrl && !alt && key >= Qt::Key_0 && key <= Qt::Key_9)
        text = QString::fromUtf16(chinese[key - Qt::Key_0]);
    else if (ctrl && !alt && key == Qt::Key_Period)
        text = QStringLiteral("点");
    else
        return false;
    // Must come before the paste, which reads the clipboard and not its text argument. The clerk's
    // earlier clipboard content is replaced.
    QGuiApplication::clipboard()->setText(text);
    return PasteChineseNumeral(sender, text);
}

bool TCustomField::PasteChineseNumeral(QWidget* sender, const QString&) {
    if (auto* edit = qobject_cast<QLineEdit*>(sender)) {
        edit->paste();
        return true;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(sender)) {
        memo->paste();
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(sender)) {
        rich->paste();
        return true;
    }
    auto* grid = qobject_cast<Layout::TDBGrid*>(sender);
    if (!grid)
        return false;
    TDataSet* ds = ControlDataSet(grid);
    // True although nothing is inserted: the key counts as handled, so it does not reach the grid
    // as an ordinary digit.
    if (!ds || !ds->Active() || grid->ReadOnly)
        return true;
    try {
        if (!ds->Edit())
            return true;
    } catch (const EQxError&) {
        return true;
    }
    // Set by eventFilter when the key came from an open in-place editor. If the grid itself had
    // the key, the current cell is opened and its editor is looked for among the viewport's direct
    // children.
    QWidget* editor = FGridEditor;
    if (!editor) {
        grid->edit(grid->currentIndex());
        const auto editors = grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : editors)
            if (w->isVisibleTo(grid) && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                editor = w;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->paste();
    else if (auto* box = qobject_cast<QComboBox*>(editor); box && box->lineEdit())
        box->lineEdit()->paste();
    return true;
}

bool TCustomField::eventFilter(QObject* watched, QEvent* event) {
    // Becomes null by itself when the control is destroyed, after which events just pass through.
    QWidget* control = Control;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!control || !widget)
        return QObject::eventFilter(watched, event);
    auto* grid = qobject_cast<Layout::TDBGrid*>(control);
    // An in-place editor of the grid reports as the grid.
    const bool gridEditor =
        grid && widget != control && widget != grid->viewport() && grid->isAncestorOf(widget);
    if (grid && watched == grid->viewport() && event->type() == QEvent::ChildAdded) {
        // Qt announces a child widget from the QWidget constructor, when its final class is not
        // yet known. So the filter goes on every child widget, and its kind is asked only when it
        // is used.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        if (widget == control)
            ControlEnter(control);
        break;
    case QEvent::FocusOut: {
        QWidget* now = QApplication::focusWidget();
        // Opening an in-place editor moves the focus to a child of the grid, which is not leaving
        // it. The application's focus widget is already the new one when this event arrives.
        if (widget == control && !(now && control->isAncestorOf(now)))
            ControlExit(control);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        FGridEditor = gridEditor ? widget : nullptr;
        // ControlKeyDown goes first, and only a key it does not handle is turned into a character
        // for ControlKeyPress. When either returns true the widget never sees the key.
        const bool handled = ControlKeyDown(control, key->key(), key->modifiers());
        if (!handled) {
            QChar ch;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Ctrl+Enter is a memo's line break; Enter moves on everywhere.
            const bool lineBreak =
                enter && (key->modifiers() & Qt::ControlModifier) && IsMemoControl(control);
            if (enter) {
                if (!lineBreak)
                    ch = u'\r';
            } else if (key->matches(QKeySequence::Paste))
                ch = QChar(22);
            else if (!key->text().isEmpty())
                ch = key->text().at(0);
            // Keys without text, such as the arrows, give no character and are not reported. Enter
            // in an in-place editor is left to the editor. FGridEditor is valid for this one key
            // only and is reset on every way out.
            if (!ch.isNull() && !(gridEditor && ch == u'\r') && ControlKeyPress(control, ch)) {
                FGridEditor = nullptr;
                return true;
            }
        }
        FGridEditor = nullptr;
        if (handled)
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Inside an in-place editor a double click belongs to the text being edited and is not
        // reported as one on the grid.
        if (!gridEditor)
            ControlDblClick(control);
        break;
    case QEvent::MouseButtonRelease:
        if (!qobject_cast<QAbstractButton*>(control) && !gridEditor)
            ControlClick(control);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
