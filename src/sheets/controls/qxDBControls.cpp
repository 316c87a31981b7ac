/*
 * Turns the stored properties of data-bound layout controls into Qt widgets. Every ApplyProperty
 * follows one pattern: known names are applied, some are accepted without effect, and the rest go
 * to TLayoutControl. The record grid holds one live panel, which is laid over the current record's
 * slot, and paints the other records as pictures of that panel with their own texts. It does not
 * move the current record itself: user input goes to the select callback, and SetRecords brings
 * the new position back.
 */
#include "qxDBControls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QWheelEvent>

namespace {

// Property names are matched without regard to case.
bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace Layout {

// ------------------------------------------------------------------- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), TLayoutControl(this) {
    // Typed text must not be added to the list as a new item, hence NoInsert.
    setEditable(true); // csDropDown, the default style
    setInsertPolicy(QComboBox::NoInsert);
}

bool TDBComboBox::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Items.Strings")) {
        // Clearing the box also wipes the edit text, and adding items to an empty box selects the
        // first one. The text is therefore saved, the selection removed and the text put back; a
        // box that only picks ends with nothing selected.
        const QString text = currentText();
        clear();
        addItems(p.Value.ToStrings());
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(text);
    } else if (Is(p, "Style")) {
        // csDropDown and csSimple let the user type; csDropDownList only picks.
        const int style = IdentIndex(
            p.Value, {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
            0);
        setEditable(style == 0 || style == 1);
    } else if (Is(p, "DropDownCount")) {
        setMaxVisibleItems(BoundedInt(p.Value, 1, 100, 8));
    } else if (Is(p, "Sorted")) {
        if (p.Value.ToBool(false))
            model()->sort(0);
    } else if (Is(p, "MaxLength")) {
        const qint64 n = p.Value.ToInt(0);
        // A box that only picks has no line edit, so the limit is applied only while the box is
        // editable. Zero and values from 32768 up leave the limit as it is.
        if (n > 0 && n < 32768 && lineEdit())
            lineEdit()->setMaxLength(int(n));
    } else if (Is(p, "ReadOnly")) {
        ReadOnly = p.Value.ToBool(false);
    } else if (Is(p, "ItemHeight") || Is(p, "CharCase")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// An editable box takes any text. One that only picks selects the matching item, and a text not in
// the list gives index -1, which clears the selection.
void TDBComboBox::SetCaption(const QString& caption) {
    if (isEditable())
        setEditText(caption);
    else
        setCurrentIndex(findText(caption));
}

// ------------------------------------------------------------- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent), TLayoutControl(this) {}

// The list source is kept by name only; nothing is looked up or filled while the properties load.
bool TDBLookupComboBox::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "KeyField")) {
        KeyField = p.Value.ToString();
    } else if (Is(p, "ListField")) {
        ListField = p.Value.ToString();
    } else if (Is(p, "ListSource")) {
        ListSourceName = p.Value.ToString();
    } else if (Is(p, "ReadOnly")) {
        ReadOnly = p.Value.ToBool(false);
    } else if (Is(p, "DropDownRows")) {
        setMaxVisibleItems(BoundedInt(p.Value, 1, 100, 7));
    } else if (Is(p, "ListFieldIndex") || Is(p, "NullValueKey") || Is(p, "DropDownWidth")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// ---------------------------------------------------------------- TPopupDataList

TPopupDataList::TPopupDataList(QWidget* parent) : QListWidget(parent), TLayoutControl(this) {}

// As with the lookup box, the key, list field and source name are just stored.
bool TPopupDataList::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "KeyField")) {
        KeyField = p.Value.ToString();
    } else if (Is(p, "ListField")) {
        ListField = p.Value.ToString();
    } else if (Is(p, "ListSource")) {
        ListSourceName = p.Value.ToString();
    } else if (Is(p, "RowCount") || Is(p, "ListFieldIndex")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// ------------------------------------------------------------------- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), TLayoutControl(this) {}

bool TDBCheckBox::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "ValueChecked")) {
        ValueChecked = p.Value.ToString();
    } else if (Is(p, "ValueUnchecked")) {
        ValueUnchecked = p.Value.ToString();
    } else if (Is(p, "Alignment")) {
        // taLeftJustify puts the caption before the box.
        const bool left = IdentIndex(p.Value, {"taLeftJustify", "taRightJustify"}, 1) == 0;
        // Right-to-left direction is what moves the box to the right of its caption in Qt.
        setLayoutDirection(left ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (Is(p, "AllowGrayed")) {
        setTristate(p.Value.ToBool(false));
    } else if (Is(p, "State")) {
        const int state = IdentIndex(p.Value, {"cbUnchecked", "cbChecked", "cbGrayed"}, 0);
        // Setting the partial state also switches the box to three states, even if AllowGrayed was
        // not given.
        setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (Is(p, "Checked")) {
        setChecked(p.Value.ToBool(false));
    } else if (Is(p, "ReadOnly")) {
        ReadOnly = p.Value.ToBool(false);
    } else if (Is(p, "WordWrap")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// ---------------------------------------------------------------------- TDBImage

TDBImage::TDBImage(QWidget* parent) : QFrame(parent), TLayoutControl(this) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool TDBImage::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Stretch")) {
        Stretch = p.Value.ToBool(false);
    } else if (Is(p, "Center")) {
        Center = p.Value.ToBool(true);
    } else if (Is(p, "Proportional")) {
        Proportional = p.Value.ToBool(false);
    } else if (Is(p, "ReadOnly")) {
        ReadOnly = p.Value.ToBool(false);
    } else if (Is(p, "BorderStyle")) {
        setFrameStyle(IdentIndex(p.Value, {"bsNone", "bsSingle"}, 1) == 0
                          ? int(QFrame::NoFrame)
                          : int(QFrame::StyledPanel | QFrame::Sunken));
    } else if (Is(p, "AutoDisplay") || Is(p, "QuickDraw")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    // Reached only for names handled here, since names passed to the base have returned already.
    update();
    return true;
}

// The signal comes after the picture is stored, so a listener that reads it gets the new one.
void TDBImage::SetPicture(const QImage& image) {
    FPicture = image;
    update();
    Q_EMIT PictureChanged();
}

// False means nothing changed: the control is read-only or the clipboard holds no image, and the
// old picture stays.
bool TDBImage::PasteFromClipboard() {
    if (ReadOnly)
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    SetPicture(image);
    return true;
}

// The paste key counts as handled even when nothing was pasted, so it does not travel on to the
// parent.
void TDBImage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TDBImage::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    // A picture is shown whole and undistorted: one larger than the box is fitted
    // into it, a stretched one fills it as far as its proportions allow.
    QSize size = FPicture.size();
    // A 400 x 200 picture in a 100 x 100 area is scaled to 100 x 50. A smaller picture keeps its
    // size unless Stretch is set.
    if (Stretch || size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QPoint at = area.topLeft();
    // QRect::center of an area 100 wide starting at 0 is 49, not 50; the added 1 makes up for
    // this. The 100 x 50 picture then starts at 49 - 50 + 1 = 0 across and 49 - 25 + 1 = 25 down.
    if (Center)
        at = area.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1);
    painter.setClipRect(area);
    painter.drawImage(QRect(at, size), FPicture);
}

// ------------------------------------------------------------------- TDBCtrlGrid

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent)
    : QFrame(parent), TLayoutControl(this), FPanel(new TDBCtrlPanel(this)),
      FScroll(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // The panel covers the current slot, whose highlight outline is painted on the grid beneath; a
    // filled background would hide it.
    FPanel->setAutoFillBackground(false);
    FScroll->setRange(0, 0);
    FScroll->hide();
    // The bar's value is a record index, not a pixel offset, so dragging it selects records.
    connect(FScroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != FCurrent)
            Select(value);
    });
    PlacePanel();
}

bool TDBCtrlGrid::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "ColCount")) {
        // ColCount is a divisor in the slot arithmetic and must stay at 1 or more.
        ColCount = BoundedInt(p.Value, 1, 100, 1);
    } else if (Is(p, "RowCount")) {
        RowCount = BoundedInt(p.Value, 1, 100, 3);
    } else if (Is(p, "PanelWidth")) {
        // Zero means no fixed width: PanelSize then shares the area among the columns.
        PanelWidth = BoundedInt(p.Value, 0, 10000, 0);
    } else if (Is(p, "PanelHeight")) {
        PanelHeight = BoundedInt(p.Value, 1, 10000, 72);
    } else if (Is(p, "Orientation") || Is(p, "AllowInsert") || Is(p, "AllowDelete") || Is(p, "PanelBorder") ||
               Is(p, "SelectedColor")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    PlacePanel();
    return true;
}

// Until a text callback is set, bound controls are painted as they stand; until a select callback
// is set, clicks, keys and the wheel change nothing.
void TDBCtrlGrid::SetRecordAccess(TValueText text, TSelectRecord select) {
    FText = std::move(text);
    FSelect = std::move(select);
    update();
}

// The one place where the position changes after user input. An empty set gives -1 as the current
// record, and a current index past the end is cut back to the last record.
void TDBCtrlGrid::SetRecords(int count, int current) {
    FCount = qMax(0, count);
    FCurrent = FCount == 0 ? -1 : qBound(-1, current, FCount - 1);
    const int shown = PanelsShown();
    // With 2 columns, 3 rows and 6 panels shown from record 0, moving to record 7 gives 7 - 1 - 4
    // = 2, so records 2 to 7 are in view. FTop stays the first record of a panel row.
    if (FCurrent >= 0) {
        // The current record's panel stays in view, moved by whole rows of panels.
        if (FCurrent < FTop)
            FTop = FCurrent - FCurrent % ColCount;
        else if (FCurrent >= FTop + shown)
            FTop = FCurrent - FCurrent % ColCount - (RowCount - 1) * ColCount;
    }
    // The top may not pass the start of the last panel row: with 8 records in 2 columns that is 7
    // - 1 = 6.
    FTop = qBound(0, FTop, qMax(0, FCount - 1 - (FCount - 1) % ColCount));
    if (FTop < 0)
        FTop = 0;
    {
        // Narrowing the range can push the bar to another value. Unblocked, its signal would come
        // back through Select as if the user had chosen that record.
        const QSignalBlocker block(FScroll);
        FScroll->setRange(0, qMax(0, FCount - 1));
        FScroll->setPageStep(shown);
        FScroll->setValue(qMax(0, FCurrent));
    }
    // Must precede PlacePanel, because the panel area shrinks by the bar's width while the bar is
    // visible.
    FScroll->setVisible(FCount > shown);
    PlacePanel();
    update();
}

QRect TDBCtrlGrid::PanelArea() const {
    QRect area = contentsRect();
    if (FScroll->isVisible())
        area.setRight(area.right() - FScroll->sizeHint().width());
    return area;
}

QSize TDBCtrlGrid::PanelSize() const {
    const QRect area = PanelArea();
    // The division drops the remainder: an area of 301 with 3 columns gives panels of 100 and
    // leaves 1 unused at the right.
    return QSize(qMax(0, PanelWidth > 0 ? PanelWidth : area.width() / ColCount), PanelHeight);
}

// With FTop 2 and 2 columns, record 5 is in slot 3: second column, second row. Rows out of view
// give an empty rectangle. Rows past the last record still get one, so that paintEvent can outline
// vacant slots.
QRect TDBCtrlGrid::RecordRect(int row) const {
    const int slot = row - FTop;
    if (row < 0 || slot < 0 || slot >= PanelsShown())
        return QRect();
    const QSize size = PanelSize();
    const QRect area = PanelArea();
    return QRect(area.left() + (slot % ColCount) * size.width(),
                 area.top() + (slot / ColCount) * size.height(), size.width(), size.height());
}

void TDBCtrlGrid::PlacePanel() {
    const QRect area = contentsRect();
    // QRect::right is the last pixel inside, hence the + 1: for an area of 0 to 199 and a bar 16
    // wide, the bar starts at 184.
    FScroll->setGeometry(area.right() - FScroll->sizeHint().width() + 1, area.top(),
                         FScroll->sizeHint().width(), area.height());
    // Without records the panel stands in the first slot, empty.
    QRect slot = RecordRect(FCurrent >= 0 ? FCurrent : FTop);
    if (slot.isEmpty())
        slot = QRect(PanelArea().topLeft(), PanelSize());
    FPanel->setGeometry(slot);
    // The panel is disabled only when there are records but none is current.
    FPanel->setEnabled(FCurrent >= 0 || FCount == 0);
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlacePanel();
}

// Paints the live panel's visible children at a record's slot, going down through containers;
// origin is the parent's position on the grid. The live widgets hold the current record's values,
// so a bound control is not rendered but imitated: a frame, its background and the text the
// callback gives for this row.
void TDBCtrlGrid::PaintControls(QPainter& painter, QWidget* parent, const QPoint& origin, int row) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isHidden())
            continue;
        const QPoint at = origin + child->pos();
        TLayoutControl* control = LayoutControl(child);
        TLayoutDataLink* link = control ? control->DataLink() : nullptr;
        if (!link || link->DataField.isEmpty() || !FText) {
            // What does not show a value looks the same on every panel.
            QPixmap picture(child->size() * devicePixelRatio());
            picture.setDevicePixelRatio(devicePixelRatio());
            picture.fill(Qt::transparent);
            // The flags leave out DrawChildren; the recursion below paints the children, so that
            // bound ones inside a container show this row's text and not the current record's.
            child->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            painter.drawPixmap(at, picture);
            if (!child->children().isEmpty())
                PaintControls(painter, child, at, row);
            continue;
        }
        const QRect box(at, child->size());
        QStyleOptionFrame frame;
        frame.initFrom(child);
        frame.rect = box;
        frame.lineWidth = 1;
        // Focus and hover belong to the live control and must not appear on the copies.
        frame.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        painter.fillRect(box.adjusted(1, 1, -1, -1), child->palette().color(QPalette::Base));
        style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, child);
        painter.setPen(child->palette().color(QPalette::Text));
        painter.setFont(child->font());
        painter.drawText(box.adjusted(4, 1, -4, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         FText(row, link->DataField));
    }
}

void TDBCtrlGrid::PaintRecord(QPainter& painter, int row, const QRect& slot) {
    painter.save();
    // The clip keeps controls that reach beyond the panel from painting into the neighbouring
    // slots.
    painter.setClipRect(slot);
    PaintControls(painter, FPanel, slot.topLeft(), row);
    painter.restore();
}

void TDBCtrlGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int shown = PanelsShown();
    for (int slot = 0; slot < shown; ++slot) {
        const int row = FTop + slot;
        const QRect rect = RecordRect(row);
        if (rect.isEmpty())
            continue;
        // The current record is left out because the live panel stands in its slot; slots past the
        // last record get just an outline.
        if (row < FCount && row != FCurrent)
            PaintRecord(painter, row, rect);
        painter.setPen(palette().color(row == FCurrent ? QPalette::Highlight : QPalette::Mid));
        // A one-pixel outline is drawn one pixel past the given width and height, so the rectangle
        // is reduced to stay in its slot.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// Ignoring the record that is already current keeps repeated input from calling back again.
// FCurrent is left alone until SetRecords reports the move.
void TDBCtrlGrid::Select(int row) {
    if (row < 0 || row >= FCount || row == FCurrent || !FSelect)
        return;
    FSelect(row);
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent* event) {
    for (int slot = 0; slot < PanelsShown(); ++slot) {
        const int row = FTop + slot;
        if (RecordRect(row).contains(event->position().toPoint())) {
            Select(row);
            break;
        }
    }
    QFrame::mousePressEvent(event);
}

// One notch is 120 and moves one panel row: with 2 columns, a notch down from record 5 gives 5 + 2
// = 7, cut to the last record. The event is accepted even without a move, so a surrounding scroll
// area stays still.
void TDBCtrlGrid::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0 && FCurrent >= 0)
        Select(qBound(0, FCurrent - steps * ColCount, FCount - 1));
    event->accept();
}

// Up and Down move by a panel row, the page keys by the panels shown. Targets may fall outside the
// records at first; they are bounded once at the end, and with no records the key is accepted
// without effect.
void TDBCtrlGrid::keyPressEvent(QKeyEvent* event) {
    int target = FCurrent;
    switch (event->key()) {
    case Qt::Key_Up:
        target -= ColCount;
        break;
    case Qt::Key_Down:
        target += ColCount;
        break;
    case Qt::Key_PageUp:
        target -= PanelsShown();
        break;
    case Qt::Key_PageDown:
        target += PanelsShown();
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = FCount - 1;
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    if (FCount > 0)
        Select(qBound(0, target, FCount - 1));
    event->accept();
}

} // namespace Layout
