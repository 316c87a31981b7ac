/*
 * Declares three widgets that hold what a layout stores about a shape, a picture or a bevel and
 * paint themselves from it. Each is both a QWidget and a TLayoutControl: ApplyProperty fills the
 * members and paintEvent reads them. Code that writes a public member directly has to call
 * update() itself, since a plain member cannot ask for a repaint.
 */
#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QWidget>

// Graphic (not windowed) controls of stored layouts: they paint on their parent and
// take no focus.
namespace Layout {

class TShape : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    // TShape::ApplyProperty casts a list position to this type, so a new value needs its name at
    // the same place there.
    enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
    Q_ENUM(TShapeType)

    explicit TShape(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(65, 65); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;

    TShapeType Shape = stRectangle;
    QBrush Brush{Qt::white};
    QPen Pen{Qt::black};

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TImage : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(105, 105); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& image);
    bool Stretch = false;
    bool Center = false;
    bool Proportional = false;
    // Read only in LayoutLoaded; setting it afterwards resizes nothing.
    bool AutoSize = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

class TBevel : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    // The order is tied to the name list in TBevel::ApplyProperty.
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    Q_ENUM(TBevelShape)

    explicit TBevel(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(50, 50); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;

    TBevelShape Shape = bsBox;
    bool Raised = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Layout
