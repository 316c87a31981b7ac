/*
 * Shows one tab sheet at a time beside a row of tabs. RefreshPages rebuilds the tab bar and
 * FTabPages from the child sheets, settles which page is active and calls PlacePages, which sizes
 * the sheets and shows the active one. A click on a tab comes back through SetActivePage.
 * FRefreshing is set while the code itself changes the tab bar, so that the bar's currentChanged
 * signal is not taken for a user's choice.
 */
#include "qxPageControl.h"

#include "sheets/controls/qxStdControls.h"

#include <QChildEvent>
#include <QPainter>
#include <algorithm>

namespace Layout {

namespace {

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// --------------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent), TLayoutControl(this) {
    setAutoFillBackground(true);
}

bool TTabSheet::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "PageIndex")) {
        PageIndex = BoundedInt(p.Value, -1, 10000, -1);
    } else if (Is(p, "TabVisible")) {
        SetTabVisible(p.Value.ToBool(true));
    } else if (Is(p, "ImageIndex") || Is(p, "Highlighted")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

void TTabSheet::SetCaption(const QString& caption) {
    FCaption = caption;
    if (TPageControl* pc = PageControl())
        pc->RefreshPages();
}

void TTabSheet::SetTabVisible(bool visible) {
    FTabVisible = visible;
    if (TPageControl* pc = PageControl())
        pc->RefreshPages();
}

TPageControl* TTabSheet::PageControl() const {
    // Null while the parent is not a page control. The setters above then just store their value,
    // and the next RefreshPages reads it.
    return qobject_cast<TPageControl*>(parentWidget());
}

// ------------------------------------------------------------------ TPageControl

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), TLayoutControl(this), FTabs(new QTabBar(this)) {
    FTabs->setDrawBase(false);
    FTabs->setExpanding(false);
    FTabs->setUsesScrollButtons(true);
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!FRefreshing && index >= 0 && index < FTabPages.size())
            SetActivePage(FTabPages.at(index));
    });
}

bool TPageControl::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "ActivePage")) {
        // Only the name is kept here; LayoutComplete looks it up among the sheets that have a tab.
        FActiveName = p.Value.ToString();
    } else if (Is(p, "TabPosition")) {
        const int position = IdentIndex(p.Value, {"tpTop", "tpBottom", "tpLeft", "tpRight"}, 0);
        // Only tpBottom moves the tabs; tpLeft and tpRight are shown at the top like tpTop.
        FTabs->setShape(position == 1 ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    } else if (Is(p, "MultiLine") || Is(p, "Style") || Is(p, "TabHeight") || Is(p, "TabWidth") ||
               Is(p, "HotTrack") || Is(p, "Images")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

QList<TTabSheet*> TPageControl::Pages() const {
    QList<TTabSheet*> pages;
    for (QObject* child : children())
        if (auto* sheet = qobject_cast<TTabSheet*>(child))
            pages.append(sheet);
    // A sheet with a page index takes that place; the others keep their order.
    std::stable_sort(pages.begin(), pages.end(), [](TTabSheet* a, TTabSheet* b) {
        // A sheet without an index counts as 1 << 20, above the 10000 that ApplyProperty accepts,
        // and so sorts last: indexes 2, -1, 0 come out as 0, 2, -1. The stable sort keeps child
        // order among equals.
        const int ia = a->PageIndex < 0 ? 1 << 20 : a->PageIndex;
        const int ib = b->PageIndex < 0 ? 1 << 20 : b->PageIndex;
        return ia < ib;
    });
    return pages;
}

QRect TPageControl::PageRect() const {
    const int tabs = FTabs->sizeHint().height();
    if (FTabs->shape() == QTabBar::RoundedSouth)
        return rect().adjusted(4, 4, -4, -tabs - 2);
    // Must agree with where PlacePages puts the tab bar: with tabs 24 high the sheets start at y =
    // 26 and stay 4 pixels off the other edges.
    return rect().adjusted(4, tabs + 2, -4, -4);
}

void TPageControl::RefreshPages() {
    FRefreshing = true;
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    FTabPages.clear();
    for (TTabSheet* page : Pages()) {
        if (!page->TabVisible())
            continue;
        FTabs->addTab(StripAccelerator(page->Caption()));
        FTabPages.append(page);
    }
    FRefreshing = false;
    // The active page stays if it still has a tab; otherwise the first page with a tab takes over,
    // or none. Changed is not emitted for this.
    if (!FActive || !FTabPages.contains(FActive.data()))
        FActive = FTabPages.isEmpty() ? nullptr : FTabPages.first();
    PlacePages();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // Null is accepted and hides all sheets; a sheet with another parent is ignored.
    if (page && page->parentWidget() != this)
        return;
    FActive = page;
    PlacePages();
    Q_EMIT Changed();
}

void TPageControl::PlacePages() {
    const int tabHeight = FTabs->sizeHint().height();
    if (FTabs->shape() == QTabBar::RoundedSouth)
        FTabs->setGeometry(2, height() - tabHeight, qMax(0, width() - 4), tabHeight);
    else
        FTabs->setGeometry(2, 0, qMax(0, width() - 4), tabHeight);
    const QRect area = PageRect();
    FRefreshing = true;
    FTabs->setCurrentIndex(int(FTabPages.indexOf(FActive.data())));
    FRefreshing = false;
    for (TTabSheet* page : Pages()) {
        page->setGeometry(area);
        page->Bounds = area;
        // A sheet whose own Visible is false stays hidden even as the active page.
        page->setVisible(page == FActive && page->Visible);
    }
    FTabs->raise();
}

void TPageControl::LayoutComplete(TLayoutLoadContext&) {
    RefreshPages();
    // Comes after RefreshPages, which fills the list searched here. A name that matches no sheet
    // with a tab leaves the page chosen there.
    if (!FActiveName.isEmpty()) {
        for (TTabSheet* page : FTabPages)
            if (page->objectName().compare(FActiveName, Qt::CaseInsensitive) == 0)
                FActive = page;
    }
    PlacePages();
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePages();
}

void TPageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bevel lies just outside the page area, because the sheets are children and would paint
    // over it.
    const QRect area = PageRect().adjusted(-2, -2, 1, 1);
    DrawLayoutBevel(painter, area, true, 1, palette());
}

void TPageControl::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // The child has already left children(), so RefreshPages no longer finds it. It may be in the
    // middle of its destruction, which is why it is compared by address only and not cast to a
    // sheet.
    if (event->type() == QEvent::ChildRemoved && !FRefreshing && FTabs) {
        for (TTabSheet* page : FTabPages) {
            if (static_cast<QObject*>(page) == event->child()) {
                RefreshPages();
                break;
            }
        }
    }
}

} // namespace Layout
