// Pages, groups and items of the task pane.

#include "qxTaskPane.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Spacing of a group's header: above the caption, between caption and rule, below it.
constexpr int kCaptionTop = 6;
constexpr int kCaptionGap = 3;
constexpr int kRuleGap = 4;
// The rule runs from 3 pixels in to 10 pixels before the right edge.
constexpr int kRuleLeft = 3;
constexpr int kRuleRightGap = 10;
constexpr int kItemGap = 2;

QFont CaptionFont(const QWidget* w) {
    QFont font = w->font();
    font.setBold(true);
    return font;
}

QRect CaptionRect(const QWidget* w) {
    return QRect(kRuleLeft, kCaptionTop, qMax(1, w->width() - kRuleLeft - kRuleRightGap), 10000);
}

} // namespace

// ---- item ------------------------------------------------------------------------

TqxTaskPaneItem::TqxTaskPaneItem(TqxTaskPaneGroup* group) : QWidget(group), FGroup(group) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click does not take the focus from the window being filled.
    setFocusPolicy(Qt::TabFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    if (TqxTaskPane* pane = group->Pane())
        FItemTab = pane->ItemTab();
}

void TqxTaskPaneItem::SetCaption(const QString& caption) {
    FCaption = caption;
    setToolTip(caption);
    setAccessibleName(caption);
    update();
}

void TqxTaskPaneItem::SetImageIndex(int index) {
    FImageIndex = index;
    update();
}

void TqxTaskPaneItem::SetItemTab(int tab) {
    FItemTab = tab;
    if (FGroup)
        FGroup->Arrange(FGroup->width());
}

void TqxTaskPaneItem::Click() {
    if (TqxTaskPane* pane = FGroup ? FGroup->Pane() : nullptr)
        Q_EMIT pane->ItemClick(this);
}

void TqxTaskPaneItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TqxTaskPane* pane = FGroup ? FGroup->Pane() : nullptr;
    if (pane && FImageIndex >= 0 && FImageIndex < pane->Images().size()) {
        const QIcon& icon = pane->Images().at(FImageIndex);
        const int side = qMin(16, kHeight - 2);
        icon.paint(&p, QRect((kImageWidth - side) / 2, 1, side, side), Qt::AlignCenter,
                   isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    QFont font = this->font();
    font.setUnderline(FHot && isEnabled());
    p.setFont(font);
    const QRect textRect(kImageWidth + 2, 0, width() - kImageWidth - 4, height());
    const QString text = QFontMetrics(font).elidedText(FCaption, Qt::ElideRight, textRect.width());
    if (isEnabled()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        // Embossed: a light copy one pixel down and right under the gray text.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect =
            QRect(kImageWidth, 0, qMin(width() - kImageWidth, QFontMetrics(font).horizontalAdvance(text) + 4),
                  height());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TqxTaskPaneItem::enterEvent(QEnterEvent*) {
    FHot = true;
    update();
}

void TqxTaskPaneItem::leaveEvent(QEvent*) {
    FHot = false;
    update();
}

void TqxTaskPaneItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    event->accept();
}

void TqxTaskPaneItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    event->accept();
    if (click && isEnabled())
        Click();
}

void TqxTaskPaneItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TqxTaskPaneItem::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (TqxTaskPane* pane = FGroup ? FGroup->Pane() : nullptr)
        pane->EnsureVisible(this);
    update();
}

void TqxTaskPaneItem::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- group -----------------------------------------------------------------------

TqxTaskPaneGroup::TqxTaskPaneGroup(TqxTaskPanePage* page, const QString& caption)
    : QWidget(page), FPage(page), FCaption(caption) {
    setAccessibleName(caption);
}

TqxTaskPane* TqxTaskPaneGroup::Pane() const {
    return FPage ? FPage->Pane() : nullptr;
}

void TqxTaskPaneGroup::SetCaption(const QString& caption) {
    FCaption = caption;
    setAccessibleName(caption);
    if (FPage)
        FPage->ContentChanged();
    update();
}

TqxTaskPaneItem* TqxTaskPaneGroup::AddItem(const QString& caption, int imageIndex) {
    auto* item = new TqxTaskPaneItem(this);
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    FItems << item;
    item->setVisible(true);
    if (FPage)
        FPage->ContentChanged();
    else
        Arrange(width());
    return item;
}

int TqxTaskPaneGroup::HeaderHeight() const {
    const QFontMetrics metrics(CaptionFont(this));
    const int text = FCaption.isEmpty()
                         ? metrics.height()
                         : metrics.boundingRect(CaptionRect(this), Qt::TextWordWrap, FCaption).height();
    return kCaptionTop + text + kCaptionGap + 1 + kRuleGap;
}

void TqxTaskPaneGroup::Arrange(int width) {
    int height = 0;
    if (width != this->width())
        resize(width, this->height());
    height = HeaderHeight();
    for (TqxTaskPaneItem* item : FItems) {
        const int left = item->ItemTab();
        item->setGeometry(left, height, qMax(1, width - left - 4), TqxTaskPaneItem::kHeight);
        height += TqxTaskPaneItem::kHeight + kItemGap;
    }
    resize(width, height);
}

void TqxTaskPaneGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = CaptionFont(this);
    p.setFont(font);
    p.setPen(QColor(0, 0, 128));
    const QRect textRect = QFontMetrics(font).boundingRect(CaptionRect(this), Qt::TextWordWrap, FCaption);
    p.drawText(CaptionRect(this), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, FCaption);
    const int ruleY =
        kCaptionTop + (FCaption.isEmpty() ? QFontMetrics(font).height() : textRect.height()) + kCaptionGap;
    p.setPen(Qt::gray);
    p.drawLine(kRuleLeft, ruleY, width() - kRuleRightGap - 1, ruleY);
}

// ---- page ------------------------------------------------------------------------

TqxTaskPanePage::TqxTaskPanePage(TqxTaskPane* pane, const QString& caption, bool listed)
    : QWidget(nullptr), FPane(pane), FCaption(caption), FListed(listed) {
    setAccessibleName(caption);
}

TqxTaskPaneGroup* TqxTaskPanePage::AddGroup(const QString& caption) {
    auto* group = new TqxTaskPaneGroup(this, caption);
    FGroups << group;
    group->setVisible(true);
    ContentChanged();
    return group;
}

void TqxTaskPanePage::Arrange(int width) {
    int top = 0;
    for (TqxTaskPaneGroup* group : FGroups) {
        group->Arrange(width);
        group->move(0, top);
        top += group->height();
    }
    resize(width, top);
}

void TqxTaskPanePage::ContentChanged() {
    Arrange(width());
    if (FPane)
        FPane->PageContentChanged(this);
}
