#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QPointer>
#include <QTabBar>
#include <QWidget>

// Page control and tab sheets of stored layouts. The sheets are children of the page
// control as the layout has them (not pages of a stacked widget), so that the
// components of a layout keep the parents the layout gives them; the page control shows
// the active sheet in its page area and hides the others.
namespace Layout {

class TPageControl;

class TTabSheet : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;
    QString Caption() const { return FCaption; }
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool visible);
    int PageIndex = -1; // the order the layout asks for, -1 when not given
    TPageControl* PageControl() const;

private:
    QString FCaption;
    bool FTabVisible = true;
};

class TPageControl : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(289, 193); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void LayoutComplete(TLayoutLoadContext& context) override;

    // The sheets in page order, and the page area they fill.
    QList<TTabSheet*> Pages() const;
    QRect PageRect() const;
    TTabSheet* ActivePage() const { return FActive; }
    void SetActivePage(TTabSheet* page);
    // Re-reads the sheets (after sheets are added, removed or hidden).
    void RefreshPages();
    QTabBar* TabBar() const { return FTabs; }

Q_SIGNALS:
    void Changed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void PlacePages();
    QTabBar* FTabs;
    QList<TTabSheet*> FTabPages; // the page of each tab
    QPointer<TTabSheet> FActive;
    QString FActiveName;
    bool FRefreshing = false;
};

} // namespace Layout
