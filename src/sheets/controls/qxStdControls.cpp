/*
 * Implements the standard controls of stored layouts on top of Qt widgets, with the bevel and
 * group frame painting they share. Each ApplyProperty handles the names its control knows, returns
 * true for them and passes the rest to TLayoutControl. Work that depends on several properties at
 * once, such as the size of a label or the cursor of a splitter, waits for LayoutLoaded.
 * Containers report through AlignRect the area left inside their frame, and that area has to match
 * what their paintEvent draws. Positions live both in the widget's geometry and in Bounds, so code
 * that moves a control here updates the two together.
 */
#include "qxStdControls.h"

#include "sheets/controls/utLayoutAligner.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Compares the whole dotted name, such as Lines.Strings, without regard to case.
bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// There is no "as needed" here: a bar the layout asks for is shown even when there is nothing to
// scroll.
Qt::ScrollBarPolicy Policy(bool on) {
    return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

// ScrollBars = ssNone | ssHorizontal | ssVertical | ssBoth
void ApplyScrollBars(QAbstractScrollArea* area, const TStreamValue& value) {
    const int which = IdentIndex(value, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, 0);
    area->setHorizontalScrollBarPolicy(Policy(which == 1 || which == 3));
    area->setVerticalScrollBarPolicy(Policy(which == 2 || which == 3));
}

void ApplyBorderStyle(QFrame* frame, const TStreamValue& value) {
    // Only bsNone removes the frame; the default index 1 makes any other value a sunken border.
    if (IdentIndex(value, {"bsNone", "bsSingle"}, 1) == 0)
        frame->setFrameStyle(QFrame::NoFrame);
    else
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

} // namespace

// Draws width nested rings, each one pixel inside the last: a raised bevel of width 2 on a 10 by
// 10 rectangle covers pixels 0 to 9 and then 1 to 8. Top and left take the light colour and bottom
// and right the dark one; a lowered bevel swaps them. The loop stops early when the rectangle is
// too small for another ring. The painter keeps the last pen, so callers set their own before they
// draw text.
void DrawLayoutBevel(QPainter& painter, const QRect& rect, bool raised, int width, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    QRect r = rect;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? dark : light);
        // The bottom and right lines come second, so their colour wins in the two corners both
        // pairs share.
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

// The frame of group boxes and radio groups: an etched line through the middle of the
// caption, the caption written over it on the parent's colour.
void DrawLayoutGroupFrame(QPainter& painter, QWidget* box, const QString& caption) {
    const QFontMetrics metrics(box->font());
    const QPalette& palette = box->palette();
    const int top = metrics.height() / 2;
    // Two pixels short in width and height: drawRect paints one pixel beyond the rectangle's size,
    // and the light copy is shifted by one more. In a box 100 wide the dark line ends at x = 98
    // and the light one at x = 99, the last pixel.
    const QRect frame(0, top, box->width() - 2, box->height() - top - 2);
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawRect(frame);
    painter.setPen(palette.color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    if (caption.isEmpty())
        return;
    // The 4 extra pixels leave 2 on each side of the centred caption. The fill has to come after
    // the frame, since it wipes out the piece of line behind the text.
    const QRect text(8, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.fillRect(text, palette.color(box->backgroundRole()));
    painter.setPen(
        palette.color(box->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(box->font());
    painter.drawText(text, Qt::AlignCenter, caption);
}

TLayoutBevel BevelFromValue(const TStreamValue& value, TLayoutBevel defaultValue) {
    const int index = IdentIndex(value, {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, -1);
    // The index is cast straight to the enum, so the order of names in the list above must stay
    // the order of TLayoutBevel. An unknown name gives the caller's default.
    return index < 0 ? defaultValue : TLayoutBevel(index);
}

namespace Layout {

// Returns a horizontal flag only; callers that need a vertical one add it themselves. An unknown
// name gives defaultValue, which lets TLabel pass its current setting and keep it.
Qt::Alignment HorizontalAlignment(const TStreamValue& value, Qt::Alignment defaultValue) {
    switch (IdentIndex(value, {"taLeftJustify", "taRightJustify", "taCenter"}, -1)) {
    case 0:
        return Qt::AlignLeft;
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return defaultValue;
    }
}

// ------------------------------------------------------------------------ TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent), TLayoutControl(this) {
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
    UpdateAlignment();
}

bool TLabel::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Alignment")) {
        FHorizontal = HorizontalAlignment(p.Value, FHorizontal);
    } else if (Is(p, "Layout")) {
        const int v = IdentIndex(p.Value, {"tlTop", "tlCenter", "tlBottom"}, 0);
        FVertical = v == 1 ? Qt::AlignVCenter : v == 2 ? Qt::AlignBottom : Qt::AlignTop;
    } else if (Is(p, "AutoSize")) {
        AutoSize = p.Value.ToBool(true);
    } else if (Is(p, "WordWrap")) {
        setWordWrap(p.Value.ToBool(false));
    } else if (Is(p, "Transparent")) {
        Transparent = p.Value.ToBool(false);
        // Works in either order with the colour: if the colour came first its fill is switched off
        // here, and if it comes later ApplyColor sees the flag.
        if (Transparent)
            setAutoFillBackground(false);
    } else if (Is(p, "ShowAccelChar")) {
        FShowAccelChar = p.Value.ToBool(true);
        // FCaption holds the caption as stored, with its accelerator marks, so the shown text can
        // be made again when this property comes after the caption.
        SetCaption(FCaption);
    } else if (Is(p, "FocusControl")) {
        const QString name = p.Value.ToString();
        // Looked up only after loading, because the named control may come later in the layout
        // than its label. The name is captured by value, but the context by reference, so it must
        // still exist when the callback runs. A name that is not found leaves the label without a
        // buddy.
        context.AfterLoad([this, name, &context] {
            if (QWidget* buddy = context.FindControl(name))
                setBuddy(buddy);
        });
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    UpdateAlignment();
    return true;
}

void TLabel::SetCaption(const QString& caption) {
    FCaption = caption;
    setText(FShowAccelChar ? StripAccelerator(caption) : caption);
}

void TLabel::ApplyColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // A label paints its colour unless it is transparent.
    setAutoFillBackground(!Transparent);
}

void TLabel::UpdateAlignment() {
    setAlignment(FHorizontal | FVertical);
}

// Fits the label to its text, measured with the font and caption it has at this moment; a later
// change of either does not resize it. A label without AutoSize keeps its width and grows only in
// height, and only if a single line would not fit.
void TLabel::LayoutLoaded(TLayoutLoadContext&) {
    if (!AutoSize) {
        // Fonts here are taller than the ones the layout was drawn with: a label too low
        // for its text grows around its middle line instead of cutting the text.
        const int height = QFontMetrics(font()).height();
        if (!wordWrap() && height > Bounds.height()) {
            // The difference is negative here, so the top moves up by half of it: a label at y =
            // 40 with height 13 and a font 17 high goes to y = 38 with height 17.
            Bounds =
                QRect(Bounds.left(), Bounds.top() + (Bounds.height() - height) / 2, Bounds.width(), height);
            setGeometry(Bounds);
        }
        return;
    }
    // The label takes the size of its text; a right-aligned label keeps its right edge
    // so that captions stay flush against the fields they name.
    const QFontMetrics metrics(font());
    QRect r = geometry();
    // A wrapped label keeps its left, top and width and takes the height its text needs at that
    // width. The measuring rectangle is made very high so that it sets no limit of its own, and at
    // least 1 wide so that there is room to wrap in.
    if (wordWrap()) {
        const QRect bounds = metrics.boundingRect(QRect(0, 0, qMax(1, r.width()), 100000),
                                                  int(Qt::TextWordWrap | FHorizontal), text());
        r.setHeight(bounds.height());
    } else {
        // Measures text(), not FCaption, so that accelerator marks taken out of the shown text do
        // not widen the label.
        const int width = metrics.horizontalAdvance(text());
        const int height = metrics.height();
        // QRect::right() is the last pixel inside, hence the + 1: a label from x = 10 with width
        // 50 ends at 59, and a text 30 wide moves its left to 30, still ending at 59.
        if (FHorizontal & Qt::AlignRight)
            r.setLeft(r.right() + 1 - width);
        else if (FHorizontal & Qt::AlignHCenter)
            r = QRect(r.center().x() - width / 2, r.top(), width, r.height());
        else
            r.setWidth(width);
        // Fonts here are taller than the ones the layout was drawn with: the text keeps
        // its middle line, so it stays level with the edit beside it.
        r = QRect(r.left(), r.top() + (r.height() - height) / 2, r.width(), height);
    }
    setGeometry(r);
    // Bounds has to follow the new geometry, or the stored position and the real one would differ.
    Bounds = r;
}

// ------------------------------------------------------------------------- TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TLayoutControl(this) {}

bool TEdit::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "ReadOnly")) {
        setReadOnly(p.Value.ToBool(false));
    } else if (Is(p, "MaxLength")) {
        const qint64 n = p.Value.ToInt(0);
        // Zero and values outside 1 to 32767 leave the limit QLineEdit already has. The test is
        // made on the 64-bit number, before it is narrowed to int.
        if (n > 0 && n < 32768)
            setMaxLength(int(n));
    } else if (Is(p, "PasswordChar")) {
        const QString c = p.Value.ToString();
        // The character itself is not used: any real one switches to Qt's password display. An
        // empty string, the text #0 and a null character all mean that no masking was asked for.
        if (!c.isEmpty() && c != QLatin1String("#0") && c.at(0) != QChar(0))
            setEchoMode(QLineEdit::Password);
    } else if (Is(p, "BorderStyle")) {
        setFrame(IdentIndex(p.Value, {"bsNone", "bsSingle"}, 1) != 0);
    } else if (Is(p, "Alignment")) {
        // HorizontalAlignment gives no vertical flag, so centring in the height is added here.
        setAlignment(HorizontalAlignment(p.Value, Qt::AlignLeft) | Qt::AlignVCenter);
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// ------------------------------------------------------------------------- TMemo

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), TLayoutControl(this) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(2);
    // Tab and Shift+Tab move between the fields, as in every other field (a stored
    // WantTabs keeps tabs in the text).
    setTabChangesFocus(true);
}

namespace {
// Matches Ctrl with Return or with the keypad's Enter, which Qt reports as a separate key. Other
// modifiers held at the same time do not matter.
bool IsLineBreakKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & Qt::ControlModifier);
}
} // namespace

void TMemo::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Enter puts a line break at the cursor, replacing a selection, and the event ends here.
    // In a read-only memo the key goes on to the base class, as insertPlainText would change the
    // text despite the read-only state.
    if (IsLineBreakKey(event) && !isReadOnly()) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TMemo::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Lines.Strings")) {
        setPlainText(p.Value.ToStrings().join(QLatin1Char('\n')));
    } else if (Is(p, "ReadOnly")) {
        setReadOnly(p.Value.ToBool(false));
    } else if (Is(p, "MaxLength")) {
        MaxLength = BoundedInt(p.Value, 0, 1 << 30, 0);
    } else if (Is(p, "ScrollBars")) {
        ApplyScrollBars(this, p.Value);
    } else if (Is(p, "WordWrap")) {
        setLineWrapMode(p.Value.ToBool(true) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (Is(p, "BorderStyle")) {
        ApplyBorderStyle(this, p.Value);
    } else if (Is(p, "Alignment")) {
        // QPlainTextEdit has no alignment setter, so it goes through the document. The option is
        // read, changed and written back to keep its other settings.
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(HorizontalAlignment(p.Value, Qt::AlignLeft));
        document()->setDefaultTextOption(option);
    } else if (Is(p, "WantTabs")) {
        // The sense is reversed: WantTabs true means that Tab types a tab and no longer moves the
        // focus.
        setTabChangesFocus(!p.Value.ToBool(false));
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// --------------------------------------------------------------------- TRichEdit

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent), TLayoutControl(this) {
    // Pasted or dropped text loses its formatting, so the content stays plain text.
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    setTabChangesFocus(true);
}

void TRichEdit::keyPressEvent(QKeyEvent* event) {
    // The same rule as in TMemo: Ctrl+Enter breaks the line unless the text is read-only.
    if (IsLineBreakKey(event) && !isReadOnly()) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool TRichEdit::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Lines.Strings")) {
        setPlainText(p.Value.ToStrings().join(QLatin1Char('\n')));
    } else if (Is(p, "ReadOnly")) {
        setReadOnly(p.Value.ToBool(false));
    } else if (Is(p, "MaxLength")) {
        MaxLength = BoundedInt(p.Value, 0, 1 << 30, 0);
    } else if (Is(p, "WantTabs")) {
        setTabChangesFocus(!p.Value.ToBool(false));
    } else if (Is(p, "ScrollBars")) {
        ApplyScrollBars(this, p.Value);
    } else if (Is(p, "WordWrap")) {
        setLineWrapMode(p.Value.ToBool(true) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    } else if (Is(p, "BorderStyle")) {
        ApplyBorderStyle(this, p.Value);
    } else if (Is(p, "Alignment")) {
        setAlignment(HorizontalAlignment(p.Value, Qt::AlignLeft));
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// ------------------------------------------------------------------------ TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent), TLayoutControl(this) {
    setAutoFillBackground(true);
}

// Sum of all that paintEvent draws around the inside, so the two must change together. With a
// single border, BorderWidth 2, a raised outer bevel and no inner one, at BevelWidth 1, it is 2 +
// 1 + 1 = 4.
int TPanel::EdgeWidth() const {
    int width = BorderWidth + (SingleBorder ? 1 : 0);
    // A Space bevel counts as well: it draws no line but takes its room.
    if (BevelOuter != TLayoutBevel::None)
        width += BevelWidth;
    if (BevelInner != TLayoutBevel::None)
        width += BevelWidth;
    return width;
}

QRect TPanel::AlignRect() const {
    const int e = EdgeWidth();
    return rect().adjusted(e, e, -e, -e);
}

bool TPanel::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "BevelOuter")) {
        BevelOuter = BevelFromValue(p.Value, BevelOuter);
    } else if (Is(p, "BevelInner")) {
        BevelInner = BevelFromValue(p.Value, BevelInner);
    } else if (Is(p, "BevelWidth")) {
        BevelWidth = BoundedInt(p.Value, 0, 50, 1);
    } else if (Is(p, "BorderWidth")) {
        BorderWidth = BoundedInt(p.Value, 0, 50, 0);
    } else if (Is(p, "BorderStyle")) {
        SingleBorder = IdentIndex(p.Value, {"bsNone", "bsSingle"}, 0) == 1;
    } else if (Is(p, "Alignment")) {
        FAlignment = HorizontalAlignment(p.Value, Qt::AlignHCenter);
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    // Reached only for the panel's own properties, most of which change what paintEvent draws.
    update();
    return true;
}

void TPanel::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    // Works from the outside in, with r shrinking after each part: single border, outer bevel,
    // BorderWidth, inner bevel, caption. The order is the one EdgeWidth adds up.
    if (SingleBorder) {
        painter.setPen(palette().color(QPalette::WindowText));
        // One less in width and height, because drawRect would otherwise put its right and bottom
        // lines outside the panel.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (BevelOuter == TLayoutBevel::Lowered || BevelOuter == TLayoutBevel::Raised)
        DrawLayoutBevel(painter, r, BevelOuter == TLayoutBevel::Raised, BevelWidth, palette());
    if (BevelOuter != TLayoutBevel::None)
        r.adjust(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
    r.adjust(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    if (BevelInner == TLayoutBevel::Lowered || BevelInner == TLayoutBevel::Raised)
        DrawLayoutBevel(painter, r, BevelInner == TLayoutBevel::Raised, BevelWidth, palette());
    if (!FCaption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // The 2 pixels on each side keep a left- or right-aligned caption off the bevel.
        painter.drawText(r.adjusted(2, 0, -2, 0), int(FAlignment | Qt::AlignVCenter),
                         StripAccelerator(FCaption));
    }
}

// --------------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TLayoutControl(this) {}

QRect TGroupBox::AlignRect() const {
    // DrawLayoutGroupFrame puts its line at half the font height and the caption above and below
    // it, so children start under the full height of the caption.
    const int title = QFontMetrics(font()).height();
    return rect().adjusted(2, title + 2, -2, -2);
}

void TGroupBox::paintEvent(QPaintEvent*) {
    // The base class paintEvent is not called, so the style's own frame and title do not appear
    // under this one.
    QPainter painter(this);
    DrawLayoutGroupFrame(painter, this, title());
}

// ------------------------------------------------------------------- TRadioGroup

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), TLayoutControl(this) {}

bool TRadioGroup::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Items.Strings")) {
        SetItems(p.Value.ToStrings());
    } else if (Is(p, "ItemIndex")) {
        SetItemIndex(int(p.Value.ToInt(-1)));
    } else if (Is(p, "Columns")) {
        // At least 1, since ArrangeButtons divides by it.
        FColumns = BoundedInt(p.Value, 1, 16, 1);
        ArrangeButtons();
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

QStringList TRadioGroup::Items() const {
    QStringList items;
    for (QRadioButton* b : FButtons)
        items << b->text();
    return items;
}

// Replaces all buttons but keeps the selected position, not the selected text: with item 2
// checked, the new item 2 is checked afterwards. If the new list is shorter than that, nothing is
// selected.
void TRadioGroup::SetItems(const QStringList& items) {
    const int index = ItemIndex();
    qDeleteAll(FButtons);
    FButtons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(StripAccelerator(items.at(i)), this);
        button->setAutoExclusive(true);
        // Capturing i is enough because the buttons are all rebuilt when the list changes, so a
        // button's index stays fixed for its lifetime. clicked does not fire on setChecked, so
        // SetItemIndex emits no Clicked.
        connect(button, &QRadioButton::clicked, this, [this, i] { Q_EMIT Clicked(i); });
        FButtons.append(button);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        button->show();
    }
    SetItemIndex(index);
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons.at(i)->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    for (int i = 0; i < FButtons.size(); ++i) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the change. That is what makes an index of -1, or one past the end, clear the
        // selection.
        FButtons.at(i)->setAutoExclusive(false);
        FButtons.at(i)->setChecked(i == index);
        FButtons.at(i)->setAutoExclusive(true);
    }
}

QRadioButton* TRadioGroup::Button(int index) const {
    return index >= 0 && index < FButtons.size() ? FButtons.at(index) : nullptr;
}

void TRadioGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawLayoutGroupFrame(painter, this, title());
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

// The buttons fill the box in columns, top to bottom, as the original control places them.
void TRadioGroup::ArrangeButtons() {
    if (FButtons.isEmpty())
        return;
    // Example with 5 buttons in 2 columns, a box of 185 by 107 and a font 16 high: 3 rows per
    // column, rounded up, and columns (185 - 10) / 2 = 87 wide. The space is 107 - 16 - 5 = 86, so
    // each button is 28 high, and half of the 2 pixels left over goes into the top margin, 16 + 1
    // + 1 = 18. Button 4 then sits in column 1, row 1, at x = 95 and y = 46.
    const int count = int(FButtons.size());
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int buttonWidth = (width() - 10) / FColumns;
    const int textHeight = QFontMetrics(font()).height();
    const int space = height() - textHeight - 5;
    // At least 1, for a box too low for its rows.
    const int buttonHeight = qMax(1, space / perColumn);
    const int topMargin = textHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        FButtons.at(i)->setGeometry((i / perColumn) * buttonWidth + 8,
                                    (i % perColumn) * buttonHeight + topMargin, qMax(1, buttonWidth),
                                    buttonHeight);
}

// -------------------------------------------------------------------- TScrollBox

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), TLayoutControl(this), FInner(new QWidget) {
    // The scroll area takes ownership of FInner here. Its size is not tied to the viewport, as
    // UpdateExtent sets it from the children.
    setWidget(FInner);
    setWidgetResizable(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FInner->resize(viewport()->size());
}

QRect TScrollBox::AlignRect() const {
    // The visible area and not the size of FInner, so that aligned children fit the view and do
    // not grow with the scrolled extent.
    return QRect(QPoint(0, 0), viewport()->size());
}

bool TScrollBox::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "BorderStyle")) {
        ApplyBorderStyle(this, p.Value);
        return true;
    }
    if (Is(p, "AutoScroll")) {
        const bool on = p.Value.ToBool(true);
        // Off hides the bars only; UpdateExtent still sizes the inner widget in the same way.
        setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        return true;
    }
    return TLayoutControl::ApplyProperty(p, context);
}

void TScrollBox::UpdateExtent() {
    // Starts from the viewport, so the inner widget is never smaller than the view. In a viewport
    // of 200 by 100, a child at (150, 80) of size 100 by 50 makes it 250 by 130.
    QRect extent(QPoint(0, 0), viewport()->size());
    for (QWidget* child : LayoutChildren(this))
        if (!child->isHidden())
            extent = extent.united(child->geometry());
    // The + 1 turns QRect's last inside pixel into a size. Only right and bottom count, so a child
    // at negative coordinates adds nothing on that side.
    FInner->resize(extent.right() + 1, extent.bottom() + 1);
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateExtent();
}

// -------------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent), TLayoutControl(this) {
    setAutoFillBackground(true);
}

bool TStatusBar::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Panels")) {
        // A new Panels value replaces the old list. A property an item lacks keeps the default of
        // TPanelInfo.
        Panels.clear();
        for (const TStreamCollectionItem& item : p.Value.CollectionItems) {
            TPanelInfo panel;
            if (const TStreamValue* v = item.Property(QStringLiteral("Text")))
                panel.Text = v->ToString();
            if (const TStreamValue* v = item.Property(QStringLiteral("Width")))
                panel.Width = BoundedInt(*v, 0, 10000, 50);
            if (const TStreamValue* v = item.Property(QStringLiteral("Alignment")))
                panel.Alignment = HorizontalAlignment(*v, Qt::AlignLeft);
            if (const TStreamValue* v = item.Property(QStringLiteral("Bevel")))
                panel.Bevel = TLayoutBevel(qMax(0, IdentIndex(*v, {"pbNone", "pbLowered", "pbRaised"}, 1)));
            Panels.push_back(panel);
        }
    } else if (Is(p, "SimplePanel")) {
        SimplePanel = p.Value.ToBool(false);
    } else if (Is(p, "SimpleText")) {
        SimpleText = p.Value.ToString();
    } else if (Is(p, "SizeGrip")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    update();
    return true;
}

void TStatusBar::SetCaption(const QString& caption) {
    // The caption and the SimpleText property share one field, so whichever is set last is shown.
    SimpleText = caption;
    update();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    // An index outside the list is ignored; no panel is added for it.
    if (index >= 0 && index < int(Panels.size())) {
        Panels[size_t(index)].Text = text;
        update();
    }
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = rect().adjusted(0, 2, 0, 0);
    // A bar without panels shows the simple text even when SimplePanel is off.
    if (SimplePanel || Panels.empty()) {
        painter.drawText(area.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, SimpleText);
        return;
    }
    int x = 0;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const TPanelInfo& panel = Panels[i];
        // The last panel takes the rest of the bar: widths 100 and 50 in a bar 300 wide give 100
        // and 200. If the rest is smaller than its own width, it keeps that width.
        const int w = i + 1 == Panels.size() ? qMax(panel.Width, width() - x) : panel.Width;
        // The 2 pixels left out of the width are the gap before the next panel, as x moves on by
        // the full w.
        const QRect r(x, area.top(), w - 2, area.height());
        if (panel.Bevel != TLayoutBevel::None)
            DrawLayoutBevel(painter, r, panel.Bevel == TLayoutBevel::Raised, 1, palette());
        // Set again for each panel, because DrawLayoutBevel leaves its own pen in the painter.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(3, 0, -3, 0), int(panel.Alignment | Qt::AlignVCenter), panel.Text);
        x += w;
    }
}

// --------------------------------------------------------------------- TSplitter

TSplitter::TSplitter(QWidget* parent) : QWidget(parent), TLayoutControl(this) {}

bool TSplitter::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "MinSize")) {
        MinSize = BoundedInt(p.Value, 0, 10000, 30);
    } else if (Is(p, "Beveled")) {
        Beveled = p.Value.ToBool(false);
    } else if (Is(p, "ResizeStyle") || Is(p, "AutoSnap")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

void TSplitter::LayoutLoaded(TLayoutLoadContext&) {
    // A splitter at the top or bottom is dragged up and down; all other alignments get the
    // left-right cursor.
    const bool vertical = Align == TLayoutAlign::Top || Align == TLayoutAlign::Bottom;
    setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void TSplitter::paintEvent(QPaintEvent*) {
    if (!Beveled)
        return;
    QPainter painter(this);
    DrawLayoutBevel(painter, rect(), true, 1, palette());
}

// The control the splitter resizes: the nearest sibling aligned to the same side whose
// edge touches the splitter.
QWidget* TSplitter::Neighbour() const {
    QWidget* best = nullptr;
    const QRect me = geometry();
    for (QWidget* sibling : LayoutChildren(parentWidget() ? parentWidget() : nullptr)) {
        TLayoutControl* c = LayoutControl(sibling);
        if (sibling == this || !c || c->Align != Align || sibling->isHidden())
            continue;
        const QRect r = sibling->geometry();
        // QRect's right and bottom are the last pixels inside, so touching edges differ by one: a
        // left sibling that ends at x = 119 touches a splitter that starts at 120. If several
        // touch, the last one in the list is returned.
        const bool touches = (Align == TLayoutAlign::Left && r.right() + 1 == me.left()) ||
                             (Align == TLayoutAlign::Right && r.left() == me.right() + 1) ||
                             (Align == TLayoutAlign::Top && r.bottom() + 1 == me.top()) ||
                             (Align == TLayoutAlign::Bottom && r.top() == me.bottom() + 1);
        if (touches)
            best = sibling;
    }
    return best;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    // Kept in screen coordinates because the splitter itself moves during the drag, which would
    // shift positions measured relative to it.
    FPressAt = event->globalPosition().toPoint();
    if (QWidget* n = Neighbour()) {
        const bool vertical = Align == TLayoutAlign::Top || Align == TLayoutAlign::Bottom;
        FStartSize = vertical ? n->height() : n->width();
    }
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QWidget* n = Neighbour();
    TLayoutControl* c = n ? LayoutControl(n) : nullptr;
    if (!c)
        return;
    // The size is worked out from the press each time, not from the last move, so steps cut off at
    // MinSize do not add up to an offset between mouse and splitter.
    const QPoint delta = event->globalPosition().toPoint() - FPressAt;
    int size = FStartSize;
    // A neighbour on the left or top grows as the mouse moves right or down, one on the right or
    // bottom shrinks. From a start of 120, moving 25 to the right gives 145 for Left and 95 for
    // Right.
    switch (Align) {
    case TLayoutAlign::Left:
        size += delta.x();
        break;
    case TLayoutAlign::Right:
        size -= delta.x();
        break;
    case TLayoutAlign::Top:
        size += delta.y();
        break;
    case TLayoutAlign::Bottom:
        size -= delta.y();
        break;
    default:
        return;
    }
    size = qMax(MinSize, size);
    // Bounds and the real size are changed together so that they agree when RealignChildren runs.
    // Only the size is set here; the new places, the splitter's among them, are left to that call.
    if (Align == TLayoutAlign::Left || Align == TLayoutAlign::Right)
        c->Bounds.setWidth(size);
    else
        c->Bounds.setHeight(size);
    if (Align == TLayoutAlign::Left || Align == TLayoutAlign::Right)
        n->resize(size, n->height());
    else
        n->resize(n->width(), size);
    RealignChildren(parentWidget());
}

// --------------------------------------------------------------------- TPaintBox

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), TLayoutControl(this) {}

// ----------------------------------------------------------------- TOleContainer

TOleContainer::TOleContainer(QWidget* parent) : QFrame(parent), TLayoutControl(this) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

bool TOleContainer::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "BorderStyle")) {
        ApplyBorderStyle(this, p.Value);
        return true;
    }
    return TLayoutControl::ApplyProperty(p, context);
}

void TOleContainer::SetPicture(const QImage& image) {
    FPicture = image;
    update();
}

bool TOleContainer::LoadFromFile(const QString& path) {
    // Comes before any check, so a load that fails leaves the container empty and does not keep
    // the former content.
    ClearContent();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const bool pictureType =
        QImageReader::supportedImageFormats().contains(info.suffix().toLower().toLatin1());
    // The content is examined as well, so a picture with an unknown suffix is still found. A file
    // with a picture suffix that cannot be decoded makes the load fail and is not shown as a
    // document icon.
    if (pictureType || !QImageReader::imageFormat(path).isEmpty()) {
        QImage picture(path);
        if (picture.isNull())
            return false;
        FPicture = picture;
    } else {
        FIcon = QFileIconProvider().icon(info);
    }
    // Set only once the content is in place; together with a null picture, a file name tells
    // paintEvent to draw a document.
    FFileName = info.absoluteFilePath();
    update();
    return true;
}

void TOleContainer::ClearContent() {
    FPicture = QImage();
    FFileName.clear();
    FIcon = QIcon();
    update();
}

void TOleContainer::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // A picture goes before the icon: this branch is taken only when there is a file name but no
    // picture.
    if (FPicture.isNull() && !FFileName.isEmpty()) {
        // A document: the icon of its type and its name, as an embedded object shows.
        QPainter painter(this);
        const QRect area = contentsRect();
        // At most 32, and less in a small container so that the icon is not larger than the area.
        const int side = qMin(32, qMin(area.width(), area.height()));
        const QRect iconRect(area.center().x() - side / 2, area.top() + 4, side, side);
        FIcon.paint(&painter, iconRect);
        painter.drawText(
            QRect(area.left(), iconRect.bottom() + 2, area.width(), area.bottom() - iconRect.bottom()),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, QFileInfo(FFileName).fileName());
        return;
    }
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    QSize size = FPicture.size();
    // Pictures are only made smaller, never larger: one of 400 by 200 in an area of 100 by 100 is
    // drawn as 100 by 50, while one of 40 by 20 keeps its size.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, FPicture);
}

} // namespace Layout
