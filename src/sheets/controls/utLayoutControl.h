#pragma once

#include "platform/utComponentTree.h"

#include <QMap>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class TFormBuilder;

// Alignment of a control in its parent's client area, as layouts store it.
enum class TLayoutAlign { None, Top, Bottom, Left, Right, Client, Custom };

enum TLayoutAnchor {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};

// What a control sees of the load in progress: it finds other components by name and
// leaves work for the end of the load (references to components read later).
class TLayoutLoadContext {
public:
    explicit TLayoutLoadContext(TFormBuilder& builder) : FBuilder(builder) {}
    QWidget* FindControl(const QString& name) const;
    void AfterLoad(std::function<void()> work) { FAfterLoad.push_back(std::move(work)); }
    void RunAfterLoad();
    TFormBuilder& Builder() const { return FBuilder; }

private:
    TFormBuilder& FBuilder;
    std::vector<std::function<void()>> FAfterLoad;
};

// The link of a data-aware control to its column: the column name the layout stores
// and the data source the binding pass of the sheet hands over later.
struct TLayoutDataLink {
    QString DataField;
    QString DataSourceName; // the name the layout stored, if any
    QPointer<QObject> DataSource;
};

// The part every control of a sheet layout shares, whatever Qt widget shows it: the
// properties the layout gives all controls (Tag, Hint, Align, …) and the hooks through
// which a control class takes its own properties. Widget classes of layout controls
// derive from their Qt widget and from this class; LayoutControl() finds it again.
class TLayoutControl {
public:
    explicit TLayoutControl(QWidget* self) : FSelf(self) {}
    virtual ~TLayoutControl();
    TLayoutControl(const TLayoutControl&) = delete;
    TLayoutControl& operator=(const TLayoutControl&) = delete;

    QWidget* Widget() const { return FSelf; }

    // The registered class name the control was created under ("TDBEdit").
    const QString& ClassName() const { return FClassName; }
    void SetClassName(const QString& name) { FClassName = name; }

    // Common properties as the layout gives them.
    int Tag = 0;
    QString Hint;
    bool ShowHint = false;
    TLayoutAlign Align = TLayoutAlign::None;
    int Anchors = akLeft | akTop;
    int TabOrder = -1; // -1: not given
    bool TabStop = true;
    bool ParentColor = true;
    bool ParentFont = true;
    QRect Bounds; // Left, Top, Width, Height in the parent's client area
    bool Visible = true;
    // Distances to the right and bottom edges of the parent, taken when the layout is
    // complete, for controls anchored there.
    int AnchorRight = 0;
    int AnchorBottom = 0;
    bool AnchorsTaken = false;
    // Event properties (OnClick = Button1Click): handler names, kept for whoever
    // supplies the handlers; the layout's own scripts are never run.
    QMap<QString, QString> Events;

    // A windowed control can take the focus and hold children; graphic controls
    // (labels, shapes, images, bevels, paint boxes, splitters) paint on their parent.
    virtual bool IsWindowed() const { return true; }
    virtual bool CanHoldChildren() const { return IsWindowed(); }
    // Data-aware controls (those that publish DataSource) have a data link.
    virtual TLayoutDataLink* DataLink() { return nullptr; }
    bool HasDataSource() { return DataLink() != nullptr; }
    // The widget children are placed on (a scroll box puts them on its inner widget).
    virtual QWidget* ClientArea() { return FSelf; }
    // The rectangle aligned children share, in ClientArea() coordinates.
    virtual QRect AlignRect() const;
    // The palette role a Color property paints: the window for panels and labels, the
    // base for edits and lists.
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    virtual void ApplyColor(const QColor& color);
    // Size of a control whose layout gives no Width or Height.
    virtual QSize DefaultSize() const { return QSize(100, 25); }
    virtual TLayoutAlign DefaultAlign() const { return TLayoutAlign::None; }

    // A property of the class itself; false leaves it to the common handling.
    virtual bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context);
    virtual void SetCaption(const QString& caption);
    // Called when the control's properties and children are all in.
    virtual void LayoutLoaded(TLayoutLoadContext& context);
    // Called for every control once the whole layout is placed (in the component
    // sequence, children of a control may arrive after it).
    virtual void LayoutComplete(TLayoutLoadContext& context);

private:
    QWidget* FSelf;
    QString FClassName;
};

// The layout part of a widget, or null when the widget is not a layout control.
TLayoutControl* LayoutControl(QObject* object);

// The layout controls whose parent is this control (or the host), in creation order,
// looking through helper widgets such as a scroll box's viewport.
QList<QWidget*> LayoutChildren(QWidget* parent);

// Text of a caption without its accelerator marks: "&&" is an ampersand, a single "&"
// marks the next letter.
QString StripAccelerator(const QString& caption);

// An integer property kept within bounds; the default when the value is no integer.
int BoundedInt(const TStreamValue& value, int low, int high, int defaultValue);

// The enum value named by an identifier, -1 when the names do not contain it.
int IdentIndex(const TStreamValue& value, std::initializer_list<const char*> names, int defaultValue = -1);
