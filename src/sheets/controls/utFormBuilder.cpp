/*
 * Turns stored component trees into live widgets under a host and then settles their layout. Each
 * Load call makes one load context, passes its roots to Build, which creates a widget, applies its
 * properties and recurses into the children, and ends in Finish. Font and colour wait in a
 * TPendingStyle until a component's property list is done, while references to other components
 * wait in the context until all roots are built. Finish resolves those references, aligns
 * containers from the outside in and links the Tab chain. FControls and FByName hold guarded
 * pointers, so a control freed elsewhere reads as null.
 */
#include "utFormBuilder.h"

#include "platform/qxError.h"
#include "platform/utComponentStream.h"
#include "platform/utLayoutGraphics.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utLayoutAligner.h"
#include "sheets/controls/utLayoutClasses.h"

#include <QMetaProperty>
#include <algorithm>

namespace {

bool Is(const QString& name, const char* expected) {
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Limits the value while it is still 64 bits wide, so a stored number too big for int cannot wrap:
// 3000000000 with a high of 100000 gives 100000.
int Clamp(qint64 v, int low, int high) {
    return int(std::clamp<qint64>(v, low, high));
}

// Common properties the builder knows and deliberately ignores (they have no meaning
// here, such as 3D looks, help contexts, docking and input-method settings).
bool IsIgnored(const QString& name) {
    // A name listed here does not reach ApplyPublished, so a control class that wants one of these
    // has to take it in its own ApplyProperty, which is asked first.
    static const char* const names[] = {"Ctl3D",
                                        "ParentCtl3D",
                                        "ParentShowHint",
                                        "ParentBiDiMode",
                                        "BiDiMode",
                                        "ImeMode",
                                        "ImeName",
                                        "HelpContext",
                                        "HelpKeyword",
                                        "HelpType",
                                        "DragCursor",
                                        "DragKind",
                                        "DragMode",
                                        "PopupMenu",
                                        "DockSite",
                                        "UseDockManager",
                                        "Cursor",
                                        "AutoSelect",
                                        "CharCase",
                                        "OEMConvert",
                                        "HideSelection",
                                        "DesignSize",
                                        "ParentBackground",
                                        "DoubleBuffered",
                                        "ParentDoubleBuffered",
                                        "AlignWithMargins",
                                        "TextHint"};
    for (const char* n : names)
        if (Is(name, n))
            return true;
    // Sub-properties arrive as dotted names, so these groups are matched by prefix, with the dot
    // included to leave other names that merely start alike alone.
    return name.startsWith(QLatin1String("Constraints."), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("Margins."), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("Padding."), Qt::CaseInsensitive);
}

// Reads the Hint from the stored component because the parent must be known before Build creates
// the widget. A missing Hint gives an empty string, which ParentByHint answers with the host.
QString HintOf(const TStreamComponent& c) {
    const TStreamValue* hint = c.Property(QStringLiteral("Hint"));
    return hint ? hint->ToString() : QString();
}

// Properties our own control classes publish through Qt's property system: those
// declared by classes of this program, not by Qt's own widget classes.
QMetaProperty FindPublished(const QObject* object, const QString& name) {
    const QMetaObject* meta = object->metaObject();
    // Property indexes run from the base class to the most derived one, so counting down finds a
    // redeclared property in the derived class first.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = meta->property(i);
        if (QLatin1String(p.name()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Finds the class that declares property i by climbing while i lies below the class's own
        // first index. With offsets of 60 for the class and 55 for its base, index 57 belongs to
        // the base.
        const QMetaObject* owner = meta;
        while (owner->superClass() && i < owner->propertyOffset())
            owner = owner->superClass();
        // A class name starting with a capital Q counts as Qt's own, and the search ends there
        // without a result. Layout data thus cannot set arbitrary QWidget properties, and a
        // control class named that way would not have its properties found.
        if (owner->className()[0] == 'Q')
            return QMetaProperty();
        return p;
    }
    return QMetaProperty();
}

} // namespace

// Font and colour of a control, gathered from its properties and applied together.
struct TPendingStyle {
    // Starts as the widget's own font in Build, so font properties that are not stored keep the
    // widget's values.
    LayoutGraphics::TFontProps Font;
    QColor Color;
    // Tells a stored ParentFont from the control's default value; Build needs the difference to
    // decide whether stored font properties count.
    bool ParentFontSet = false;
};

TFormBuilder::TFormBuilder(QWidget* host, int inSheetId) : FHost(host), FInSheetID(inSheetId) {
    LayoutGraphics::InstallFontSubstitutes();
}

TFormBuilder::~TFormBuilder() = default;

QWidget* TFormBuilder::FindControl(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    // Keys are lower case, as Build inserts them. A control that has been freed still has its
    // entry, but the guarded pointer in it yields null.
    const auto it = FByName.constFind(name.toLower());
    return it == FByName.cend() ? nullptr : it->data();
}

// Steps over plain widgets in between, such as a separate client area that a control places its
// children on, so the result is a layout control or the host.
QWidget* TFormBuilder::LayoutParentOf(QWidget* widget) const {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == FHost || LayoutControl(w))
            return w;
    }
    return FHost;
}

QWidget* TFormBuilder::ParentByHint(const QString& hint, QWidget* previous) const {
    if (hint.compare(QLatin1String("InSheetEditForm"), Qt::CaseInsensitive) == 0 ||
        hint.compare(QLatin1String("DesBox"), Qt::CaseInsensitive) == 0 || hint.isEmpty() || !previous)
        return FHost;
    auto canHold = [this](QWidget* w) {
        if (w == FHost)
            return true;
        TLayoutControl* c = LayoutControl(w);
        return c && c->CanHoldChildren();
    };
    auto named = [&hint](QWidget* w) {
        return w->objectName().compare(hint, Qt::CaseInsensitive) == 0;
    };
    // The previously placed component itself, then its parent and the ancestors above.
    QWidget* candidate = nullptr;
    // The walk starts at the previous component and goes outwards, so when several ancestors share
    // a name the nearest one wins. Reaching the host ends it.
    if (named(previous)) {
        candidate = previous;
    } else {
        for (QWidget* a = LayoutParentOf(previous); a; a = a == FHost ? nullptr : LayoutParentOf(a)) {
            if (named(a)) {
                candidate = a;
                break;
            }
        }
    }
    // A control that cannot hold children (a label, a button) is no parent: the
    // component goes to the host like one whose Hint names nothing.
    return candidate && canHold(candidate) ? candidate : FHost;
}

void TFormBuilder::ApplyProperty(QWidget* w, TLayoutControl* c, const TStreamProperty& p,
                                 TLayoutLoadContext& context, TPendingStyle& style) {
    // The control's own class gets the first chance at a property, so it can give even Width or
    // Caption a meaning of its own. Only what it declines is handled below.
    if (c->ApplyProperty(p, context))
        return;
    const QString& name = p.Name;
    const TStreamValue& v = p.Value;
    if (Is(name, "Left")) {
        // Bounds is only collected here; Build sets the geometry once after the last property.
        // Moving an edge keeps the size and setting the size keeps the position, so the stored
        // order of the four does not matter.
        c->Bounds.moveLeft(Clamp(v.ToInt(0), -100000, 100000));
    } else if (Is(name, "Top")) {
        c->Bounds.moveTop(Clamp(v.ToInt(0), -100000, 100000));
    } else if (Is(name, "Width") || Is(name, "ClientWidth")) {
        c->Bounds.setWidth(Clamp(v.ToInt(0), 0, 100000));
    } else if (Is(name, "Height") || Is(name, "ClientHeight")) {
        c->Bounds.setHeight(Clamp(v.ToInt(0), 0, 100000));
    } else if (Is(name, "Align")) {
        // The index found is cast to TLayoutAlign, so the list must stay in the order of that
        // enum. An unknown name gives -1 and leaves the class's default alignment.
        const int align =
            IdentIndex(v, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, -1);
        if (align >= 0)
            c->Align = TLayoutAlign(align);
    } else if (Is(name, "Anchors")) {
        // The stored set replaces the default anchors completely: an empty set leaves none, and
        // unknown names add nothing.
        int anchors = 0;
        for (const QString& a : v.Names) {
            anchors |= Is(a, "akLeft")     ? akLeft
                       : Is(a, "akTop")    ? akTop
                       : Is(a, "akRight")  ? akRight
                       : Is(a, "akBottom") ? akBottom
                                           : 0;
        }
        c->Anchors = anchors;
    } else if (Is(name, "Visible")) {
        // Only noted here, since Build shows or hides the widget after its children exist.
        c->Visible = v.ToBool(true);
    } else if (Is(name, "Enabled")) {
        w->setEnabled(v.ToBool(true));
    } else if (Is(name, "Caption") || Is(name, "Text")) {
        c->SetCaption(v.ToString());
    } else if (name.startsWith(QLatin1String("Font."), Qt::CaseInsensitive)) {
        LayoutGraphics::ApplyFontProperty(name.mid(5), v, style.Font);
    } else if (Is(name, "ParentFont")) {
        c->ParentFont = v.ToBool(true);
        style.ParentFontSet = true;
    } else if (Is(name, "Color")) {
        qint64 color = 0;
        // A value that cannot be read as a colour leaves style.Color invalid, which Build takes as
        // no colour given.
        if (LayoutGraphics::ColorValue(v, color))
            style.Color = LayoutGraphics::ToQColor(color);
    } else if (Is(name, "ParentColor")) {
        c->ParentColor = v.ToBool(true);
    } else if (Is(name, "TabOrder")) {
        c->TabOrder = Clamp(v.ToInt(-1), -1, 1000000);
    } else if (Is(name, "TabStop")) {
        c->TabStop = v.ToBool(true);
    } else if (Is(name, "Hint")) {
        c->Hint = v.ToString();
    } else if (Is(name, "ShowHint")) {
        c->ShowHint = v.ToBool(false);
    } else if (Is(name, "Tag")) {
        c->Tag = int(v.ToInt(0));
    } else if ((Is(name, "DataField") || Is(name, "DataSource")) && c->DataLink()) {
        // Only names are stored here, without looking up the data source. A control without a data
        // link does not enter this branch, and the property goes on to the later ones.
        if (Is(name, "DataField"))
            c->DataLink()->DataField = v.ToString();
        else
            c->DataLink()->DataSourceName = v.ToString();
    } else if (name.startsWith(QLatin1String("On")) && name.size() > 2 && name.at(2).isUpper()) {
        // Event properties keep the handler's name as text; nothing is called. The capital after
        // On separates OnClick from an ordinary word such as Online.
        c->Events.insert(name, v.ToString());
    } else if (IsIgnored(name)) {
    } else {
        ApplyPublished(w, name, v, context);
    }
}

// A property published by our own classes (qxBtnStyle, ConfirmDelete,
// EditCoreBizInfo.CoreBizID, …), following the dots through sub-objects.
bool TFormBuilder::ApplyPublished(QObject* object, const QString& name, const TStreamValue& v,
                                  TLayoutLoadContext& context) {
    const QStringList parts = name.split(QLatin1Char('.'));
    // Each part before the last must be a published property holding an object, which becomes the
    // object for the next part. For EditCoreBizInfo.CoreBizID the loop runs once, and CoreBizID is
    // then looked up on the sub-object. A null sub-object ends the attempt.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QMetaProperty p = FindPublished(object, parts.at(i));
        if (!p.isValid())
            return false;
        object = p.read(object).value<QObject*>();
        if (!object)
            return false;
    }
    const QMetaProperty p = FindPublished(object, parts.last());
    if (!p.isValid() || !p.isWritable())
        return false;
    QVariant value;
    if (p.isEnumType()) {
        bool ok = false;
        // The stored name must match an enum key exactly, including case; an unknown key leaves
        // the property as it was.
        const int e = p.enumerator().keyToValue(v.ToString().toLatin1().constData(), &ok);
        if (!ok)
            return false;
        value = e;
    } else {
        switch (p.metaType().id()) {
        case QMetaType::Bool:
            // Bool and integer properties take only a value stored as that kind, so a mismatch
            // leaves the property unchanged instead of writing a converted default.
            if (!v.IsBool())
                return false;
            value = v.ToBool();
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            if (!v.IsInteger())
                return false;
            value = v.Int;
            break;
        case QMetaType::Double:
            value = v.ToDouble();
            break;
        case QMetaType::QString:
            value = v.ToString();
            break;
        case QMetaType::QStringList:
            value = v.ToStrings();
            break;
        default:
            if (p.metaType().flags() & QMetaType::PointerToQObject) {
                // A reference to another component, which may come later in the layout.
                const QString target = v.ToString();
                // The owner of the property may be freed before the deferred write runs, so it is
                // held by a guarded pointer. The lambda also uses this builder, which Finish
                // satisfies by running it during the same Load call. If no control has the target
                // name, null is written.
                QPointer<QObject> guard(object);
                context.AfterLoad([this, guard, p, target] {
                    if (guard)
                        p.write(guard.data(), QVariant::fromValue<QObject*>(FindControl(target)));
                });
                // True here means the write has been queued, not that the target was found.
                return true;
            }
            return false;
        }
    }
    return p.write(object, value);
}

QWidget* TFormBuilder::Build(const TStreamComponent& component, QWidget* parent,
                             TLayoutLoadContext& context) {
    const TLayoutClassRegistry& registry = TLayoutClassRegistry::Instance();
    if (registry.IsNonVisual(component.ClassName)) {
        // Returning here also leaves out whatever children the component has.
        ++FScriptsSkipped;
        return nullptr;
    }
    TLayoutControl* parentControl = LayoutControl(parent);
    // Children live on the parent's client area, which may be a different widget from the control
    // itself. The host is used directly when it is not a layout control.
    QWidget* area = parentControl ? parentControl->ClientArea() : parent;
    QWidget* w = registry.Create(component.ClassName, area);
    TLayoutControl* c = w ? LayoutControl(w) : nullptr;
    if (!c) {
        // Covers both no widget created and a widget that is not a layout control; deleting null
        // does nothing.
        delete w;
        FErrors << QStringLiteral("%1: class %2 unknown, component skipped")
                       .arg(component.Name, component.ClassName);
        // The position and alignment stored in these children now apply relative to the host,
        // because their own container does not exist.
        for (const TStreamComponent& child : component.Children)
            Build(child, FHost, context);
        return nullptr;
    }
    c->SetClassName(registry.CanonicalName(component.ClassName));
    w->setObjectName(component.Name);
    // Class defaults go in before the properties, so that stored values override them and missing
    // ones fall back to them.
    c->Bounds = QRect(QPoint(0, 0), c->DefaultSize());
    c->Align = c->DefaultAlign();

    TPendingStyle style;
    style.Font.Font = w->font();
    for (const TStreamProperty& p : component.Properties)
        ApplyProperty(w, c, p, context, style);

    // Stored font properties win unless the layout also says ParentFont is true. With Font.Size
    // alone the font is set and ParentFont turned off; with Font.Size and ParentFont = True the
    // font is left alone.
    if (style.Font.Touched && !(style.ParentFontSet && c->ParentFont)) {
        w->setFont(style.Font.Font);
        c->ParentFont = false;
    }
    if (style.Font.ColorSet) {
        QPalette palette = w->palette();
        // Widgets draw their text with different palette roles, so the colour goes to all three:
        // labels use WindowText, edits Text and buttons ButtonText.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, style.Font.Color);
        w->setPalette(palette);
    }
    if (style.Color.isValid()) {
        c->ApplyColor(style.Color);
        c->ParentColor = false;
    }
    if (c->ShowHint && !c->Hint.isEmpty())
        w->setToolTip(c->Hint);
    // A widget that refuses focus by design keeps NoFocus. The others stay clickable without a tab
    // stop but lose Qt::TabFocus, which ChainTabOrder tests.
    if (c->IsWindowed() && w->focusPolicy() != Qt::NoFocus)
        w->setFocusPolicy(c->TabStop ? Qt::StrongFocus : Qt::ClickFocus);
    w->setGeometry(c->Bounds);

    // Appended before the children are built, so a container precedes its contents in FControls;
    // Finish relies on this order when aligning.
    FControls.append(w);
    // The first control with a name keeps it. Later duplicates are still built and listed in
    // FControls, but FindControl does not return them.
    if (!component.Name.isEmpty() && !FByName.contains(component.Name.toLower()))
        FByName.insert(component.Name.toLower(), w);

    // Children of a control that cannot hold any go where the control itself is.
    for (const TStreamComponent& child : component.Children)
        Build(child, c->CanHoldChildren() ? w : parent, context);

    // Called after the children are built, so the control can work with them. References queued
    // through AfterLoad are still unresolved at this point.
    c->LayoutLoaded(context);
    w->setVisible(c->Visible);
    return w;
}

void TFormBuilder::PlaceSequenceRoot(const TStreamComponent& root, QWidget*& previous,
                                     TLayoutLoadContext& context) {
    // Returning without touching previous lets the next root's Hint still refer to the last
    // control that was really placed. The same holds below when Build returns null.
    if (TLayoutClassRegistry::Instance().IsNonVisual(root.ClassName)) {
        ++FScriptsSkipped; // freed at once: scripts in layouts are not run
        return;
    }
    QWidget* parent = ParentByHint(HintOf(root), previous);
    QWidget* w = Build(root, parent, context);
    if (!w)
        return;
    // Every windowed control of a sequence can be reached with the Tab key.
    TLayoutControl* c = LayoutControl(w);
    // Overrides a stored TabStop of False, which Build has just applied, and so the focus policy
    // has to be raised again as well. NoFocus widgets are again left alone.
    if (c->IsWindowed()) {
        c->TabStop = true;
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }
    previous = w;
}

void TFormBuilder::LoadComponentSequence(const QByteArray& content) {
    TLayoutLoadContext context(*this);
    TComponentStreamReader reader(content);
    QWidget* previous = nullptr;
    while (!reader.AtEnd()) {
        const qsizetype start = reader.Position();
        bool hasRoot = false;
        QString error;
        const TStreamComponent root = reader.ReadRootTolerant(hasRoot, error);
        if (!error.isEmpty()) {
            FErrors << error;
            FStreamErrors << error;
            // Searching from beyond the start of the failed root keeps the reader from finding the
            // same root again, so the loop moves on to the next one.
            reader.SkipToSignature(start + 4);
        }
        // Checked apart from the error, so a root that was returned together with an error is
        // still placed.
        if (hasRoot)
            PlaceSequenceRoot(root, previous, context);
    }
    // Runs once after the last root, because references and alignment need all controls to exist.
    Finish(context);
}

void TFormBuilder::LoadComponentSequence(const std::vector<TStreamComponent>& roots) {
    TLayoutLoadContext context(*this);
    QWidget* previous = nullptr;
    for (const TStreamComponent& root : roots)
        PlaceSequenceRoot(root, previous, context);
    Finish(context);
}

void TFormBuilder::LoadContainerStreams(const QByteArray& content, const QByteArray& script) {
    TLayoutLoadContext context(*this);
    // The streams are read onto a holder outside the host; what they hold is moved
    // onto the host afterwards.
    QWidget holder;
    // Guarded, since a box could be freed before its turn comes in the loop below.
    QList<QPointer<QWidget>> boxes;
    for (const QByteArray* stream : {&content, &script}) {
        TComponentStreamReader reader(*stream);
        while (!reader.AtEnd()) {
            const qsizetype start = reader.Position();
            bool hasRoot = false;
            QString error;
            TStreamComponent root = reader.ReadRootTolerant(hasRoot, error);
            if (!error.isEmpty()) {
                FErrors << error;
                FStreamErrors << error;
                reader.SkipToSignature(start + 4);
            }
            if (!hasRoot)
                continue;
            // The name is changed before Build, which copies it to the widget and the name index.
            // With sheet id 12 a scroll box becomes TScrollBox12, whatever name the stream gave
            // it.
            if (Is(root.ClassName, "TScrollBox"))
                root.Name = QStringLiteral("TScrollBox%1").arg(FInSheetID);
            else if (Is(root.ClassName, "TDCScripter"))
                root.Name = QStringLiteral("TDCScripter%1").arg(FInSheetID);
            QWidget* w = Build(root, &holder, context);
            if (!w)
                continue;
            if (Is(root.ClassName, "TScrollBox")) {
                boxes.append(w);
            } else {
                // Anything else read at the top goes onto the host as it is.
                const QRect g = w->geometry();
                // Changing the parent hides a widget and moves it to the new parent's origin, so
                // geometry is saved before and visibility set again after.
                w->setParent(FHost);
                w->setGeometry(g);
                w->setVisible(LayoutControl(w)->Visible);
            }
        }
    }
    // Every scroll box read hands its controls to the host: graphic controls as they
    // come, then the windowed ones in the order of their tab order.
    for (const QPointer<QWidget>& box : boxes) {
        if (!box)
            continue;
        // The list is taken before anything moves, because each move takes a child away from the
        // box.
        const QList<QWidget*> children = LayoutChildren(box);
        QList<QWidget*> windowed;
        auto move = [this](QWidget* child) {
            const QRect g = child->geometry();
            child->setParent(FHost);
            child->setGeometry(g);
            child->setVisible(LayoutControl(child)->Visible);
        };
        for (QWidget* child : children) {
            if (LayoutControl(child)->IsWindowed())
                windowed.append(child);
            else
                move(child);
        }
        // Windowed controls with equal tab orders keep the order they had in the box. Each one
        // moved lands above its earlier siblings, so this order also decides stacking on the host.
        std::stable_sort(windowed.begin(), windowed.end(), [](QWidget* a, QWidget* b) {
            return LayoutControl(a)->TabOrder < LayoutControl(b)->TabOrder;
        });
        for (QWidget* child : windowed)
            move(child);
        // The box must be empty of layout controls by now, as deleting it frees its remaining
        // children. Its entry in FControls turns null and Finish removes it.
        delete box.data();
    }
    Finish(context);
}

void TFormBuilder::Finish(TLayoutLoadContext& context) {
    // Deferred references are written first, so LayoutComplete already sees them resolved.
    context.RunAfterLoad();
    FControls.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget>& w : std::as_const(FControls))
        if (w)
            LayoutControl(w)->LayoutComplete(context);

    // Containers in creation order: a parent is aligned before its children.
    QList<QWidget*> containers{FHost};
    // The parent's pass may resize a nested container, so going outside in lets that container's
    // own pass start from the size it was given.
    for (const QPointer<QWidget>& w : std::as_const(FControls))
        if (w && LayoutControl(w)->CanHoldChildren())
            containers.append(w);
    for (QWidget* container : containers) {
        AttachAligner(container == FHost ? FHost : LayoutControl(container)->ClientArea());
        // Graphic controls paint on their parent, below its windowed controls.
        const QList<QWidget*> children = LayoutChildren(container);
        // Each lower() puts a control at the very bottom, so going backwards keeps their relative
        // order: for A then B, B is lowered first and A ends up beneath it.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (!LayoutControl(*it)->IsWindowed())
                (*it)->lower();
        // Done after alignment, so the extent is taken from the children's new positions.
        if (auto* box = dynamic_cast<Layout::TScrollBox*>(container))
            box->UpdateExtent();
    }
    QWidget* last = nullptr;
    ChainTabOrder(FHost, last);
}

// The Tab key visits the controls of a parent in their tab order, each container's
// controls right after the container.
void TFormBuilder::ChainTabOrder(QWidget* container, QWidget*& last) const {
    // The reference last is shared by the whole recursion, which is how the chain runs from a
    // container's last inner control on to the container's next sibling.
    QList<QWidget*> children;
    for (QWidget* child : LayoutChildren(container))
        if (LayoutControl(child)->IsWindowed())
            children.append(child);
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        const int ta = LayoutControl(a)->TabOrder;
        const int tb = LayoutControl(b)->TabOrder;
        // Negative tab orders sort behind all stored ones, which ApplyProperty limits to 1000000.
        // Orders -1, 2, 0 are visited as 0, 2, -1, and equal ones keep their child order.
        return (ta < 0 ? 1 << 30 : ta) < (tb < 0 ? 1 << 30 : tb);
    });
    for (QWidget* child : children) {
        if (child->focusPolicy() & Qt::TabFocus) {
            if (last)
                QWidget::setTabOrder(last, child);
            last = child;
        }
        // Runs even for a child the Tab key skips, since a panel without focus can still hold
        // controls that take it.
        ChainTabOrder(child, last);
    }
}
