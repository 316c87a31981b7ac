/*
 * Implements the data controls of a sheet layout, each a Qt widget combined with TLayoutControl. A
 * layout hands over its stored properties one by one to ApplyProperty, which turns them into
 * widget state or plain fields. Names with an empty branch are accepted without effect, and names
 * not handled here go on to TLayoutControl::ApplyProperty, whose answer is returned. The picture
 * and the record grid also paint themselves from those fields, so they repaint or place their
 * panel again after a property of their own changes.
 */
#include "qxDBControls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace Layout {

// ------------------------------------------------------------------- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), TLayoutControl(this) {
    setEditable(true); // csDropDown, the default style
    setInsertPolicy(QComboBox::NoInsert);
}

bool TDBComboBox::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Items.Strings")) {
        // clear() and setCurrentIndex(-1) both wipe the edit text, so it is saved first and put
        // back last. The index is reset because adding items to an empty combo box selects the
        // first one.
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
        // Index 2, csDropDownList, and the two owner-drawn styles after it become pick-only, which
        // also removes the line edit.
        setEditable(style == 0 || style == 1);
    } else if (Is(p, "DropDownCount")) {
        setMaxVisibleItems(BoundedInt(p.Value, 1, 100, 8));
    } else if (Is(p, "Sorted")) {
        // Sorts once, so it acts on the items loaded so far.
        if (p.Value.ToBool(false))
            model()->sort(0);
    } else if (Is(p, "MaxLength")) {
        const qint64 n = p.Value.ToInt(0);
        // A pick-only box has no line edit and ignores the limit. Zero sets no limit, and 32767 is
        // the largest value taken.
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

// In a pick-only box the caption must equal an item; otherwise findText gives -1 and the box shows
// no selection.
void TDBComboBox::SetCaption(const QString& caption) {
    if (isEditable())
        setEditText(caption);
    else
        setCurrentIndex(findText(caption));
}

// ------------------------------------------------------------- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent), TLayoutControl(this) {}

// The key, list field and list source are only remembered as names here; no list is looked up or
// filled while the layout loads.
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
        // In a right-to-left layout Qt draws the box on the right, which leaves the caption in
        // front of it.
        setLayoutDirection(left ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (Is(p, "AllowGrayed")) {
        setTristate(p.Value.ToBool(false));
    } else if (Is(p, "State")) {
        const int state = IdentIndex(p.Value, {"cbUnchecked", "cbChecked", "cbGrayed"}, 0);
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
    // A plain frame takes no focus by default, and without focus the paste key would not reach
    // keyPressEvent.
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
    update();
    return true;
}

// Loading and pasting both end here, and PictureChanged is emitted each time, even for an equal or
// null image.
void TDBImage::SetPicture(const QImage& image) {
    FPicture = image;
    update();
    Q_EMIT PictureChanged();
}

// Returns false and keeps the present picture when the control is read-only or the clipboard holds
// no image.
bool TDBImage::PasteFromClipboard() {
    if (ReadOnly)
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    SetPicture(image);
    return true;
}

void TDBImage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        // The key counts as handled even if nothing was pasted, so it does not travel on to the
        // parent widget.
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
    // For a 400x400 picture in a 200x100 area, Stretch alone gives 200x100 and Stretch with
    // Proportional 100x100. Proportional alone also gives 100x100 but never enlarges a smaller
    // picture. With neither, the picture stays 400x400 and is clipped.
    QSize size = FPicture.size();
    if (Stretch)
        size = Proportional ? size.scaled(area.size(), Qt::KeepAspectRatio) : area.size();
    else if (Proportional && (size.width() > area.width() || size.height() > area.height()))
        size.scale(area.size(), Qt::KeepAspectRatio);
    QPoint at = area.topLeft();
    // QRect::center() rounds down, hence the added point: in an area 200 wide starting at 0 the
    // centre is 99, so a picture 100 wide starts at 99 - 50 + 1 = 50, with equal margins.
    if (Center)
        at = area.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1);
    // An unscaled picture can be larger than the area and would otherwise be drawn over the frame.
    painter.setClipRect(area);
    painter.drawImage(QRect(at, size), FPicture);
}

// ------------------------------------------------------------------- TDBCtrlGrid

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent)
    : QFrame(parent), TLayoutControl(this), FPanel(new TDBCtrlPanel(this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PlacePanel();
}

bool TDBCtrlGrid::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "ColCount")) {
        ColCount = BoundedInt(p.Value, 1, 100, 1);
    } else if (Is(p, "RowCount")) {
        RowCount = BoundedInt(p.Value, 1, 100, 3);
    } else if (Is(p, "PanelWidth")) {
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

void TDBCtrlGrid::PlacePanel() {
    const QRect area = contentsRect();
    // A PanelWidth of 0 means the columns share the width: 302 pixels over 3 columns give 100
    // each, with 2 left over. ColCount must stay at least 1 for this division, which is why
    // ApplyProperty bounds it.
    const int w = PanelWidth > 0 ? PanelWidth : area.width() / ColCount;
    FPanel->setGeometry(area.left(), area.top(), qMax(0, w), PanelHeight);
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A shared-out panel width depends on the size of the control, so the panel is placed again.
    PlacePanel();
}

void TDBCtrlGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Outline the panels of the other records.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    const QRect area = contentsRect();
    // Must match the width used in PlacePanel, or the outlines would not line up with the real
    // panel in the first cell.
    const int w = PanelWidth > 0 ? PanelWidth : area.width() / ColCount;
    for (int row = 0; row < RowCount; ++row)
        for (int col = 0; col < ColCount; ++col)
            painter.drawRect(area.left() + col * w, area.top() + row * PanelHeight, w - 1, PanelHeight - 1);
}

} // namespace Layout
