#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>

class QMainWindow;
class QMdiArea;

// Paints a picture on the background of an MDI frame's client area and fills the
// rest with the background brush. One per frame.
class TMDIWallpaper : public QObject {
    Q_OBJECT
public:
    enum TMode { Tile, Centre, TopLeft, Stretch };

    // Throws EQxError when the window is not an MDI frame or already has one.
    explicit TMDIWallpaper(QMainWindow* frame);
    ~TMDIWallpaper() override;

    void SetPicture(const QPixmap& picture);
    void SetMode(TMode mode);
    TMode Mode() const { return FMode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* FFrame;
    QMdiArea* FArea;
    // Compared with without touching the area, which may be going already.
    QPointer<QWidget> FViewport;
    QPixmap FPicture;
    TMode FMode = TopLeft;
};
