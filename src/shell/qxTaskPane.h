#pragma once

#include <QColor>
#include <QDockWidget>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <QWidget>

class QMenu;
class QTimer;
class TqxTaskPane;
class TqxTaskPaneGroup;
class TqxTaskPanePage;

enum TqxBorderIcon { biNav = 0x1, biDown = 0x2, biClose = 0x4 };
Q_DECLARE_FLAGS(TqxBorderIcons, TqxBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TqxBorderIcons)

// Where the pane's window is: docked at a side of the main window, or floating.
enum class TqxDockSide { Left, Right, Bottom, Floating };

// A link of a task pane group: an image and a blue caption that underlines under
// the mouse; a click (or Enter when it has the focus) raises the pane's ItemClick.
class TqxTaskPaneItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;
    static constexpr int kImageWidth = 20;

    explicit TqxTaskPaneItem(TqxTaskPaneGroup* group);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int ImageIndex() const { return FImageIndex; } // -1: none
    void SetImageIndex(int index);
    int ItemTab() const { return FItemTab; }
    void SetItemTab(int tab);
    TqxTaskPaneGroup* Group() const { return FGroup; }
    bool Hot() const { return FHot; }

    // What the owner keeps with the item (a command tag, a list index or an id).
    int Tag = 0;
    QVariant Value;

    // Raises the pane's ItemClick with this item.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TqxTaskPaneGroup* FGroup;
    QString FCaption;
    int FImageIndex = -1;
    int FItemTab = 20;
    bool FHot = false;
    bool FPressed = false;
};

// A captioned group of items on a page: the caption word-wrapped, a gray rule
// under it, then the items one below the other.
class TqxTaskPaneGroup : public QWidget {
    Q_OBJECT
public:
    TqxTaskPaneGroup(TqxTaskPanePage* page, const QString& caption);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TqxTaskPanePage* Page() const { return FPage; }
    TqxTaskPane* Pane() const;

    // Appends an item below the last one; the group grows by the item's height + 2.
    TqxTaskPaneItem* AddItem(const QString& caption, int imageIndex = -1);
    int ItemCount() const { return int(FItems.size()); }
    TqxTaskPaneItem* Item(int index) const { return FItems.value(index); }
    // Caption, spacing and rule above the first item, for the group's width.
    int HeaderHeight() const;
    // Places the items for a width and takes the height of header + items.
    void Arrange(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TqxTaskPanePage* FPage;
    QString FCaption;
    QList<TqxTaskPaneItem*> FItems;
};

// A page of the pane: groups from the top, its height the sum of theirs. Hidden
// until the pane shows it.
class TqxTaskPanePage : public QWidget {
    Q_OBJECT
public:
    TqxTaskPanePage(TqxTaskPane* pane, const QString& caption, bool listed);

    QString Caption() const { return FCaption; }
    // Whether the page menu offers the page.
    bool Listed() const { return FListed; }
    TqxTaskPane* Pane() const { return FPane; }

    TqxTaskPaneGroup* AddGroup(const QString& caption);
    int GroupCount() const { return int(FGroups.size()); }
    TqxTaskPaneGroup* Group(int index) const { return FGroups.value(index); }
    // Stacks the groups for a width; the page takes their summed height.
    void Arrange(int width);
    // Arranges again at the current width and tells the pane when it is showing.
    void ContentChanged();

Q_SIGNALS:
    void Shown(TqxTaskPanePage* page);

private:
    TqxTaskPane* FPane;
    QString FCaption;
    bool FListed;
    QList<TqxTaskPaneGroup*> FGroups;
};

// A task pane: a title bar with back/forward, page-menu and close buttons, and a
// client area showing the current page, scrolled by arrow zones when it is taller
// than the space. Its window (TPaneForm) docks at the left, right or bottom edge of
// the main window or floats; the pane moves it by its title bar and resizes it at
// its free edges.
class TqxTaskPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorderWidth = 3;
    static constexpr int kCornerZone = 5;
    static constexpr int kEdgeZone = 3;
    static constexpr int kScrollZoneHeight = 11;
    static constexpr int kScrollInterval = 50; // ms
    static constexpr int kScrollStep = 3;      // pixels per tick
    static constexpr int kSnapDistance = 5;

    enum TTitleButton { tbNone, tbBack, tbForward, tbDown, tbClose };

    explicit TqxTaskPane(QWidget* parent = nullptr);
    ~TqxTaskPane() override;

    // ---- pages and history ----
    TqxTaskPanePage* AddPage(const QString& caption, bool listed = true);
    TqxTaskPanePage* InsertPage(int index, const QString& caption, bool listed = true);
    int PageCount() const { return int(FPages.size()); }
    TqxTaskPanePage* PageByIndex(int index) const { return FPages.value(index); }
    TqxTaskPanePage* CurrentPage() const { return FCurrentPage; }
    // Makes the page current (the title follows it) and scrolls to the top. The
    // history is not touched.
    void ShowPage(TqxTaskPanePage* page);
    // The page menu's way: the history after the current entry is cut, the page
    // shown and appended.
    void NavigateTo(TqxTaskPanePage* page);
    bool CanGoBack() const { return FHistoryIndex > 0; }
    bool CanGoForward() const { return FHistoryIndex >= 0 && FHistoryIndex < FHistory.size() - 1; }
    void GoBack();
    void GoForward();
    // The page menu as it is offered now: every listed page, the current one checked.
    QMenu* PageMenu();

    // ---- properties ----
    // The window to dock to; the application's main window when unset.
    QMainWindow* MainForm() const;
    void SetMainForm(QMainWindow* window) { FMainForm = window; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);
    TqxBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TqxBorderIcons icons);
    int ItemTab() const { return FItemTab; }
    void SetItemTab(int tab);
    const QList<QIcon>& Images() const { return FImages; }
    void SetImages(const QList<QIcon>& images);

    // ---- the pane's window ----
    // Docks the window at a side of the window given (its floating size is
    // remembered first) and scrolls the page to the top.
    void DockTo(QMainWindow* window, TqxDockSide side);
    // Lets the window float with its remembered size at the given place.
    void Undock(const QPoint& globalTopLeft);
    TqxDockSide DockSide() const;
    QSize FloatingSize() const { return FFloatSize; }

    // ---- geometry (pane coordinates) ----
    int TitleBarHeight() const;
    QRect TitleBarRect() const;
    // Empty for a button the border icons leave out.
    QRect ButtonRect(TTitleButton button) const;
    QRect TitleTextRect() const;
    QRect ClientRect() const;
    int ScrollPos() const { return FScrollPos; }
    int MaxScrollPos() const;
    void ScrollTo(int pos);
    // Scrolls so that a widget of the current page is in view.
    void EnsureVisible(QWidget* widget);
    bool ButtonEnabled(TTitleButton button) const;
    TTitleButton HotButton() const { return FHot; }
    QWidget* TopScrollZone() const;
    QWidget* BottomScrollZone() const;

    // Fills of the title buttons under the mouse and pressed: button face,
    // highlight and window colours mixed by channel (-2 %, 30 %, 72 % and 14 %,
    // 44 %, 40 %); the highlight itself when the button face is black or white.
    static QColor HotColor(const QPalette& palette);
    static QColor PressedColor(const QPalette& palette);

    QSize sizeHint() const override;

Q_SIGNALS:
    void ItemClick(TqxTaskPaneItem* item);
    // Raised before the pane's window closes through the close button.
    void CloseWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqxTaskPanePage;
    enum TZone { znNone = 0, znLeft = 1, znRight = 2, znTop = 4, znBottom = 8 };

    TqxTaskPanePage* MakePage(int index, const QString& caption, bool listed);
    void PageContentChanged(TqxTaskPanePage* page);
    void LayoutClient();
    void UpdateScrollZones();
    void ScrollTick();
    TTitleButton ButtonAt(const QPoint& pos) const;
    int ZoneAt(const QPoint& pos) const;
    void SetHot(TTitleButton button);
    void DragTo(const QPoint& global);
    void ResizeTo(const QPoint& global);
    void PaintButton(QPainter& p, TTitleButton button) const;
    QDockWidget* Window() const;

    QList<TqxTaskPanePage*> FPages;
    QList<QPointer<TqxTaskPanePage>> FHistory;
    int FHistoryIndex = -1;
    QPointer<TqxTaskPanePage> FCurrentPage;
    QWidget* FClient;
    QWidget* FTopZone;
    QWidget* FBottomZone;
    QTimer* FScrollTimer;
    int FScrollDirection = 0;
    int FScrollPos = 0;
    QMenu* FPageMenu = nullptr;
    QPointer<QMainWindow> FMainForm;
    QColor FColor;
    TqxBorderIcons FBorderIcons = TqxBorderIcons(biNav | biDown | biClose);
    int FItemTab = 20;
    QList<QIcon> FImages;
    QSize FFloatSize{200, 400};

    TTitleButton FHot = tbNone;
    TTitleButton FPressed = tbNone;
    bool FDragging = false;
    QPoint FDragOffset;
    int FResizeZone = znNone;
    QPoint FResizeStart;
    QRect FResizeGeometry;
};

// The pane's own window: borderless, above the main window while it floats, at
// least 30 pixels wide. It docks into a main window as a dock widget without a
// title of its own; the pane draws the title.
class TPaneForm : public QDockWidget {
    Q_OBJECT
public:
    explicit TPaneForm(QWidget* parent = nullptr);

    TqxTaskPane* Pane() const { return FPane; }

private:
    TqxTaskPane* FPane;
};
