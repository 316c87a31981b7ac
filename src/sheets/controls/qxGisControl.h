#pragma once

#include "sheets/controls/qxStdControls.h"

#include <QScrollArea>

// The map control of sheet layouts: a drawing area in a scroll box above a status bar
// with two panels (coordinates, area). The coordinate module draws the parcel into it;
// this class gives it its parts and what the layout stores.
class TQXGISControl : public Layout::TPanel {
    Q_OBJECT
public:
    explicit TQXGISControl(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(200, 150); }
    bool CanHoldChildren() const override { return false; }

    QScrollArea* ScrollBox() const { return FScrollBox; }
    QWidget* PaintBox() const { return FPaintBox; }
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* FScrollBox;
    QWidget* FPaintBox;
    QWidget* FStatus;
    QString FTexts[2];
};
