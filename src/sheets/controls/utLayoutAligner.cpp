/*
 * Positions the children of a container by their Align and Anchors, and does so again whenever the
 * container is resized. AttachAligner is the entry point: it records how far anchored controls
 * stand from the right and bottom edges, runs RealignChildren once and installs an event filter
 * that repeats it on each resize. RealignChildren moves anchored controls only once those
 * distances are taken, so AttachAligner has to come first.
 */
#include "utLayoutAligner.h"

#include "sheets/controls/utLayoutControl.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace {

// The layout control whose client area the widget is, if any.
TLayoutControl* OwnerOf(QWidget* container) {
    // The container may be a control itself or only the client area inside one. In the second case
    // the nearest control above counts only if this exact widget is its client area.
    if (TLayoutControl* c = LayoutControl(container))
        return c;
    for (QWidget* w = container ? container->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (TLayoutControl* c = LayoutControl(w))
            return c->ClientArea() == container ? c : nullptr;
    }
    return nullptr;
}

// A control decides through AlignRect which part its children may fill; a plain widget such as a
// host offers its whole area. The container must not be null, which both callers check.
QRect ClientRectOf(QWidget* container) {
    TLayoutControl* owner = OwnerOf(container);
    return owner ? owner->AlignRect() : container->rect();
}

class TLayoutAlignFilter : public QObject {
public:
    // Being a child of the container, the filter is freed with it, and AttachAligner can find it
    // among the children.
    explicit TLayoutAlignFilter(QWidget* container) : QObject(container) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            RealignChildren(static_cast<QWidget*>(watched));
        // False lets the container handle its own resize event as usual.
        return false;
    }
};

} // namespace

void RealignChildren(QWidget* container) {
    if (!container)
        return;
    // This rectangle is the space still free. Top and bottom controls take their strips first
    // across the full width, left and right ones share the height in between, and client controls
    // get the rest.
    QRect rect = ClientRectOf(container);
    const QList<QWidget*> children = LayoutChildren(container);

    struct TItem {
        QWidget* Widget;
        TLayoutControl* Control;
    };
    auto collect = [&](TLayoutAlign align) {
        std::vector<TItem> items;
        for (QWidget* w : children) {
            TLayoutControl* c = LayoutControl(w);
            // isHidden is used rather than isVisible because children of a host not yet shown are
            // not visible, but still need their places.
            if (c && c->Align == align && !w->isHidden())
                items.push_back({w, c});
        }
        // Controls aligned to the same side keep the order of their positions.
        std::stable_sort(items.begin(), items.end(), [align](const TItem& a, const TItem& b) {
            const QRect ra = a.Widget->geometry();
            const QRect rb = b.Widget->geometry();
            switch (align) {
            case TLayoutAlign::Top:
                return ra.top() < rb.top();
            case TLayoutAlign::Bottom:
                // For bottom and right the control farthest out comes first and so keeps the
                // outermost strip.
                return ra.bottom() > rb.bottom();
            case TLayoutAlign::Left:
                return ra.left() < rb.left();
            case TLayoutAlign::Right:
                return ra.right() > rb.right();
            default:
                return false;
            }
        });
        return items;
    };

    for (const TItem& item : collect(TLayoutAlign::Top)) {
        const int h = item.Widget->height();
        item.Widget->setGeometry(rect.left(), rect.top(), qMax(0, rect.width()), h);
        rect.setTop(rect.top() + h);
    }
    for (const TItem& item : collect(TLayoutAlign::Bottom)) {
        const int h = item.Widget->height();
        // QRect's bottom() is the last row inside, hence the + 1. In a container 100 high, a top
        // control of 20 moves rect's top to 20; a bottom control of 10 then goes to 99 + 1 - 10 =
        // 90 and rect ends at 89, leaving 70 rows.
        item.Widget->setGeometry(rect.left(), rect.bottom() + 1 - h, qMax(0, rect.width()), h);
        rect.setBottom(rect.bottom() - h);
    }
    for (const TItem& item : collect(TLayoutAlign::Left)) {
        const int w = item.Widget->width();
        item.Widget->setGeometry(rect.left(), rect.top(), w, qMax(0, rect.height()));
        rect.setLeft(rect.left() + w);
    }
    for (const TItem& item : collect(TLayoutAlign::Right)) {
        const int w = item.Widget->width();
        item.Widget->setGeometry(rect.right() + 1 - w, rect.top(), w, qMax(0, rect.height()));
        rect.setRight(rect.right() - w);
    }
    // Several client controls all get this same rectangle and lie on top of each other. When the
    // sides have used up more than there is, the size is held at 0.
    for (const TItem& item : collect(TLayoutAlign::Client))
        item.Widget->setGeometry(rect.left(), rect.top(), qMax(0, rect.width()), qMax(0, rect.height()));

    // Read afresh because rect has been used up above, while anchors are measured from the full
    // area.
    const QRect client = ClientRectOf(container);
    for (QWidget* w : children) {
        TLayoutControl* c = LayoutControl(w);
        if (!c || c->Align != TLayoutAlign::None || !c->AnchorsTaken)
            continue;
        // Controls anchored only left or top already keep their distance when the container grows,
        // so they are left as they are.
        if (!(c->Anchors & (akRight | akBottom)))
            continue;
        QRect g = w->geometry();
        if (c->Anchors & akRight) {
            // With a last column of 199 and a control ending at 179, AnchorRight is 20. If the
            // last column becomes 299, the control ends at 279: stretched by 100 when also
            // anchored left, otherwise shifted by 100.
            const int right = client.right() - c->AnchorRight;
            if (c->Anchors & akLeft)
                g.setRight(qMax(g.left(), right));
            else
                g.moveRight(right);
        }
        if (c->Anchors & akBottom) {
            const int bottom = client.bottom() - c->AnchorBottom;
            if (c->Anchors & akTop)
                g.setBottom(qMax(g.top(), bottom));
            else
                g.moveBottom(bottom);
        }
        w->setGeometry(g);
    }
}

void AttachAligner(QWidget* container) {
    if (!container)
        return;
    const QRect client = ClientRectOf(container);
    bool needed = false;
    for (QWidget* w : LayoutChildren(container)) {
        TLayoutControl* c = LayoutControl(w);
        if (!c)
            continue;
        if (c->Align != TLayoutAlign::None)
            needed = true;
        if (c->Align == TLayoutAlign::None && (c->Anchors & (akRight | akBottom))) {
            const QRect g = w->geometry();
            // Taken before RealignChildren runs, so that first pass leaves anchored controls where
            // the layout put them.
            c->AnchorRight = client.right() - g.right();
            c->AnchorBottom = client.bottom() - g.bottom();
            c->AnchorsTaken = true;
            needed = true;
        }
    }
    if (!needed)
        return;
    RealignChildren(container);
    // One filter per container is enough; a second would repeat the alignment on each resize when
    // this is called again.
    for (QObject* child : container->children())
        if (dynamic_cast<TLayoutAlignFilter*>(child))
            return;
    container->installEventFilter(new TLayoutAlignFilter(container));
}
