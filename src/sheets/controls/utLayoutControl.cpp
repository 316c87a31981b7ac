/*
 * Supplies the default behaviour of layout controls and the helpers that walk the control tree and
 * read property values. Controls queue work on the load context while a layout is read, and
 * RunAfterLoad() carries it out in the order queued. The tree helpers rely on a run-time cast to
 * tell layout controls from plain Qt widgets.
 */
#include "utLayoutControl.h"

#include "sheets/controls/utFormBuilder.h"

#include <algorithm>

TLayoutControl::~TLayoutControl() = default;

QWidget* TLayoutLoadContext::FindControl(const QString& name) const {
    return FBuilder.FindControl(name);
}

void TLayoutLoadContext::RunAfterLoad() {
    // Work may queue more work; run until none is left.
    for (size_t i = 0; i < FAfterLoad.size(); ++i) {
        // Moved out first: work that queues more can make the vector reallocate, which would move
        // the function while it runs. The loop uses an index for the same reason.
        auto work = std::move(FAfterLoad[i]);
        work();
    }
    FAfterLoad.clear();
}

QRect TLayoutControl::AlignRect() const {
    return FSelf->rect();
}

bool TLayoutControl::ApplyProperty(const TStreamProperty&, TLayoutLoadContext&) {
    return false;
}

void TLayoutControl::SetCaption(const QString&) {}

void TLayoutControl::LayoutLoaded(TLayoutLoadContext&) {}

void TLayoutControl::LayoutComplete(TLayoutLoadContext&) {}

void TLayoutControl::ApplyColor(const QColor& color) {
    QPalette palette = FSelf->palette();
    palette.setColor(ColorRole(), color);
    FSelf->setPalette(palette);
    // A child widget does not paint its Window colour by itself unless its background is filled
    // automatically.
    if (ColorRole() == QPalette::Window)
        FSelf->setAutoFillBackground(true);
}

// A cross-cast: TLayoutControl is no QObject, so qobject_cast cannot find it. A null object gives
// null.
TLayoutControl* LayoutControl(QObject* object) {
    return dynamic_cast<TLayoutControl*>(object);
}

namespace {

void CollectChildren(QWidget* widget, QList<QWidget*>& out) {
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        // The descent stops at a layout control, so its own children are not reported as children
        // of the outer one.
        if (LayoutControl(w))
            out.append(w);
        else
            CollectChildren(w, out); // viewports, inner widgets, stacks
    }
}

} // namespace

QList<QWidget*> LayoutChildren(QWidget* parent) {
    QList<QWidget*> out;
    if (!parent)
        return out;
    TLayoutControl* control = LayoutControl(parent);
    CollectChildren(control ? control->ClientArea() : parent, out);
    return out;
}

// "Save && &Close" becomes "Save & Close"; a single "&" at the very end is dropped.
QString StripAccelerator(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        out.append(caption.at(i));
    }
    return out;
}

int BoundedInt(const TStreamValue& value, int low, int high, int defaultValue) {
    if (!value.IsInteger())
        return defaultValue;
    // Clamped in 64 bits before narrowing, so a huge value ends at the bound instead of wrapping:
    // 300 within 0 to 255 gives 255. low must not exceed high.
    return int(std::clamp<qint64>(value.Int, low, high));
}

int IdentIndex(const TStreamValue& value, std::initializer_list<const char*> names, int defaultValue) {
    if (value.Kind != TStreamValueKind::Ident)
        return defaultValue;
    int index = 0;
    for (const char* name : names) {
        if (value.Text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return index;
        ++index;
    }
    return defaultValue;
}
