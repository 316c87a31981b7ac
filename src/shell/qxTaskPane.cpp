#include "qxTaskPane.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

QColor Mix(const QPalette& palette, double face, double highlight, double window) {
    const QColor f = palette.color(QPalette::Button);
    const QColor h = palette.color(QPalette::Highlight);
    const QColor w = palette.color(QPalette::Base);
    if (f == QColor(Qt::black) || f == QColor(Qt::white))
        return h;
    auto channel = [&](int fc, int hc, int wc) {
        return std::clamp(int(std::lround(fc * face + hc * highlight + wc * window)), 0, 255);
    };
    // True-colour screens show every colour as it is: no mapping to a palette needed.
    return QColor(channel(f.red(), h.red(), w.red()), channel(f.green(), h.green(), w.green()),
                  channel(f.blue(), h.blue(), w.blue()));
}

} // namespace

TqxTaskPane::TqxTaskPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TaskPane"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FColor = palette().color(QPalette::Button);
    setMinimumSize(30, TitleBarHeight() + 2 * kBorderWidth + 2 * kScrollZoneHeight);
    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("TaskPaneClient"));
    FClient->setAutoFillBackground(true);
    FClient->installEventFilter(this);
    for (QWidget** zone : {&FTopZone, &FBottomZone}) {
        *zone = new QWidget(FClient);
        (*zone)->setObjectName(zone == &FTopZone ? QStringLiteral("ScrollUpZone")
                                                 : QStringLiteral("ScrollDownZone"));
        (*zone)->installEventFilter(this);
        (*zone)->setMouseTracking(true);
        (*zone)->hide();
    }
    FScrollTimer = new QTimer(this);
    FScrollTimer->setInterval(kScrollInterval);
    connect(FScrollTimer, &QTimer::timeout, this, &TqxTaskPane::ScrollTick);
    SetColor(FColor);
    LayoutClient();
}

TqxTaskPane::~TqxTaskPane() {
    // The pages go while the pane is still whole: each tells the pane when it goes.
    const QList<TqxTaskPanePage*> pages = FPages;
    FPages.clear();
    for (TqxTaskPanePage* page : pages) {
        disconnect(page, nullptr, this, nullptr);
        delete page;
    }
}

// ---- pages and history -------------------------------------------------------------

TqxTaskPanePage* TqxTaskPane::MakePage(int index, const QString& caption, bool listed) {
    auto* page = new TqxTaskPanePage(this, caption, listed);
    page->setParent(FClient);
    page->hide();
    page->Arrange(FClient->width());
    index = std::clamp(index, 0, int(FPages.size()));
    FPages.insert(index, page);
    connect(page, &QObject::destroyed, this,
            [this](QObject* gone) { FPages.removeAll(static_cast<TqxTaskPanePage*>(gone)); });
    if (!FCurrentPage) {
        FHistory = {page};
        FHistoryIndex = 0;
        ShowPage(page);
    }
    return page;
}

TqxTaskPanePage* TqxTaskPane::AddPage(const QString& caption, bool listed) {
    return MakePage(int(FPages.size()), caption, listed);
}

TqxTaskPanePage* TqxTaskPane::InsertPage(int index, const QString& caption, bool listed) {
    return MakePage(index, caption, listed);
}

void TqxTaskPane::ShowPage(TqxTaskPanePage* page) {
    if (!page || !FPages.contains(page))
        return;
    TqxTaskPanePage* old = FCurrentPage;
    const bool focusInside = old && old != page && old->isAncestorOf(QApplication::focusWidget());
    FCurrentPage = page;
    setWindowTitle(page->Caption());
    if (QDockWidget* window = Window())
        window->setWindowTitle(page->Caption());
    page->Arrange(FClient->width());
    FScrollPos = 0;
    page->move(0, 0);
    page->show();
    if (old && old != page)
        old->hide();
    if (focusInside) {
        // The focus comes along to the new page (its first item), or to the pane.
        QWidget* first = nullptr;
        for (int g = 0; g < page->GroupCount() && !first; ++g)
            if (page->Group(g)->ItemCount() > 0)
                first = page->Group(g)->Item(0);
        if (first)
            first->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    UpdateScrollZones();
    update();
    Q_EMIT page->Shown(page);
}

void TqxTaskPane::NavigateTo(TqxTaskPanePage* page) {
    if (!page || !FPages.contains(page) || page == FCurrentPage)
        return;
    while (FHistory.size() > FHistoryIndex + 1)
        FHistory.removeLast();
    ShowPage(page);
    FHistory << page;
    FHistoryIndex = int(FHistory.size()) - 1;
    update();
}

void TqxTaskPane::GoBack() {
    // Pages that went away leave their entries; they are skipped.
    for (int i = FHistoryIndex - 1; i >= 0; --i)
        if (FHistory.at(i)) {
            FHistoryIndex = i;
            ShowPage(FHistory.at(i));
            return;
        }
}

void TqxTaskPane::GoForward() {
    for (int i = FHistoryIndex + 1; i < FHistory.size(); ++i)
        if (FHistory.at(i)) {
            FHistoryIndex = i;
            ShowPage(FHistory.at(i));
            return;
        }
}

QMenu* TqxTaskPane::PageMenu() {
    if (!FPageMenu) {
        FPageMenu = new QMenu(this);
        FPageMenu->setObjectName(QStringLiteral("PageMenu"));
    }
    FPageMenu->clear();
    for (TqxTaskPanePage* page : FPages) {
        if (!page->Listed())
            continue;
        QAction* entry = FPageMenu->addAction(page->Caption());
        entry->setCheckable(true);
        entry->setChecked(page == FCurrentPage);
        QPointer<TqxTaskPanePage> target(page);
        connect(entry, &QAction::triggered, this, [this, target] { NavigateTo(target); });
    }
    return FPageMenu;
}

// ---- properties --------------------------------------------------------------------

QMainWindow* TqxTaskPane::MainForm() const {
    if (FMainForm)
        return FMainForm;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            return main;
    return nullptr;
}

void TqxTaskPane::SetColor(const QColor& color) {
    FColor = color;
    QPalette pal = FClient->palette();
    pal.setColor(QPalette::Window, color);
    FClient->setPalette(pal);
    update();
}

void TqxTaskPane::SetBorderIcons(TqxBorderIcons icons) {
    FBorderIcons = icons;
    update();
}

void TqxTaskPane::SetItemTab(int tab) {
    FItemTab = tab;
    for (TqxTaskPanePage* page : FPages) {
        for (int g = 0; g < page->GroupCount(); ++g)
            for (int i = 0; i < page->Group(g)->ItemCount(); ++i)
                page->Group(g)->Item(i)->SetItemTab(tab);
        page->ContentChanged();
    }
}

void TqxTaskPane::SetImages(const QList<QIcon>& images) {
    FImages = images;
    update();
    FClient->update();
}

QSize TqxTaskPane::sizeHint() const {
    return FFloatSize;
}

// ---- geometry ----------------------------------------------------------------------

int TqxTaskPane::TitleBarHeight() const {
    return qMax(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 18);
}

QRect TqxTaskPane::TitleBarRect() const {
    return QRect(kBorderWidth, kBorderWidth, qMax(0, width() - 2 * kBorderWidth), TitleBarHeight());
}

QRect TqxTaskPane::ButtonRect(TTitleButton button) const {
    const QRect bar = TitleBarRect();
    const int side = bar.height() - 4;
    const int top = bar.top() + 2;
    switch (button) {
    case tbBack:
        return FBorderIcons.testFlag(biNav) ? QRect(bar.left() + 2, top, side, side) : QRect();
    case tbForward:
        return FBorderIcons.testFlag(biNav) ? QRect(bar.left() + 3 + side, top, side, side) : QRect();
    case tbClose:
        return FBorderIcons.testFlag(biClose) ? QRect(bar.right() - 1 - side, top, side, side) : QRect();
    case tbDown: {
        if (!FBorderIcons.testFlag(biDown))
            return QRect();
        const int right = FBorderIcons.testFlag(biClose) ? bar.right() - 2 - side : bar.right() - 1;
        return QRect(right - side, top, side, side);
    }
    case tbNone:
        break;
    }
    return QRect();
}

QRect TqxTaskPane::TitleTextRect() const {
    const QRect bar = TitleBarRect();
    int left = bar.left() + 4;
    int right = bar.right() - 2;
    if (const QRect r = ButtonRect(tbForward); r.isValid())
        left = r.right() + 5;
    for (TTitleButton b : {tbDown, tbClose})
        if (const QRect r = ButtonRect(b); r.isValid())
            right = qMin(right, r.left() - 3);
    return QRect(QPoint(left, bar.top()), QPoint(qMax(left, right), bar.bottom()));
}

QRect TqxTaskPane::ClientRect() const {
    const int inner = kBorderWidth + 1;
    const int top = TitleBarRect().bottom() + 2;
    return QRect(inner, top, qMax(0, width() - 2 * inner), qMax(0, height() - top - inner));
}

bool TqxTaskPane::ButtonEnabled(TTitleButton button) const {
    switch (button) {
    case tbBack:
        return CanGoBack();
    case tbForward:
        return CanGoForward();
    case tbDown:
    case tbClose:
        return true;
    case tbNone:
        break;
    }
    return false;
}

QWidget* TqxTaskPane::TopScrollZone() const {
    return FTopZone;
}

QWidget* TqxTaskPane::BottomScrollZone() const {
    return FBottomZone;
}

QColor TqxTaskPane::HotColor(const QPalette& palette) {
    return Mix(palette, -0.02, 0.30, 0.72);
}

QColor TqxTaskPane::PressedColor(const QPalette& palette) {
    return Mix(palette, 0.14, 0.44, 0.40);
}

// ---- layout and scrolling ----------------------------------------------------------

void TqxTaskPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutClient();
}

void TqxTaskPane::LayoutClient() {
    FClient->setGeometry(ClientRect());
    for (TqxTaskPanePage* page : FPages)
        page->Arrange(FClient->width());
    ScrollTo(FScrollPos);
}

void TqxTaskPane::PageContentChanged(TqxTaskPanePage* page) {
    // A page that is not shown changes nothing the clerk sees.
    if (page == FCurrentPage)
        ScrollTo(FScrollPos);
}

int TqxTaskPane::MaxScrollPos() const {
    if (!FCurrentPage)
        return 0;
    return qMax(0, FCurrentPage->height() - FClient->height());
}

void TqxTaskPane::ScrollTo(int pos) {
    FScrollPos = std::clamp(pos, 0, MaxScrollPos());
    if (FCurrentPage)
        FCurrentPage->move(0, -FScrollPos);
    UpdateScrollZones();
}

void TqxTaskPane::UpdateScrollZones() {
    const int w = FClient->width();
    FTopZone->setGeometry(0, 0, w, kScrollZoneHeight);
    FBottomZone->setGeometry(0, qMax(0, FClient->height() - kScrollZoneHeight), w, kScrollZoneHeight);
    const bool up = FScrollPos > 0;
    const bool down = FScrollPos < MaxScrollPos();
    FTopZone->setVisible(up);
    FBottomZone->setVisible(down);
    FTopZone->raise();
    FBottomZone->raise();
    if ((FScrollDirection < 0 && !up) || (FScrollDirection > 0 && !down)) {
        FScrollTimer->stop();
        FScrollDirection = 0;
    }
}

void TqxTaskPane::ScrollTick() {
    if (FScrollDirection == 0) {
        FScrollTimer->stop();
        return;
    }
    ScrollTo(FScrollPos + FScrollDirection * kScrollStep);
}

void TqxTaskPane::EnsureVisible(QWidget* widget) {
    if (!widget || !FCurrentPage || !FCurrentPage->isAncestorOf(widget))
        return;
    const QRect r(widget->mapTo(FCurrentPage, QPoint(0, 0)), widget->size());
    const int visibleTop = FScrollPos + (FScrollPos > 0 ? kScrollZoneHeight : 0);
    const int visibleBottom = FScrollPos + FClient->height() - kScrollZoneHeight;
    if (r.top() < visibleTop)
        ScrollTo(r.top() - kScrollZoneHeight);
    else if (r.bottom() > visibleBottom)
        ScrollTo(r.bottom() - FClient->height() + kScrollZoneHeight + 1);
}

void TqxTaskPane::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollTo(FScrollPos - steps * 3 * TqxTaskPaneItem::kHeight);
    event->accept();
}

bool TqxTaskPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTopZone || watched == FBottomZone) {
        auto* zone = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            FScrollDirection = zone == FTopZone ? -1 : 1;
            FScrollTimer->start();
            break;
        case QEvent::Leave:
            FScrollTimer->stop();
            FScrollDirection = 0;
            break;
        case QEvent::Paint: {
            QPainter p(zone);
            p.fillRect(zone->rect(), FColor);
            p.setPen(Qt::gray);
            p.drawLine(0, zone == FTopZone ? zone->height() - 1 : 0, zone->width() - 1,
                       zone == FTopZone ? zone->height() - 1 : 0);
            const int cx = zone->width() / 2;
            const int cy = zone->height() / 2;
            QPainterPath arrow;
            if (zone == FTopZone) {
                arrow.moveTo(cx - 4, cy + 2);
                arrow.lineTo(cx + 4, cy + 2);
                arrow.lineTo(cx, cy - 2);
            } else {
                arrow.moveTo(cx - 4, cy - 2);
                arrow.lineTo(cx + 4, cy - 2);
                arrow.lineTo(cx, cy + 2);
            }
            arrow.closeSubpath();
            p.fillPath(arrow, palette().color(QPalette::WindowText));
            return true;
        }
        default:
            break;
        }
    } else if (watched == FClient && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
