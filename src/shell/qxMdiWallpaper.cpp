#include "qxMdiWallpaper.h"

#include "platform/qxError.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>

namespace {
const char* const kProperty = "qxMdiWallpaper";

// The picture the frame shows: the program's name in the corner of the desk.
QPixmap DefaultPicture() {
    QPixmap pixmap(360, 80);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPointSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(QRect(16, 8, 340, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("电子报件平台"));
    font.setPointSize(9);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(18, 50, 340, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("国土资源业务电子报件"));
    return pixmap;
}
} // namespace

TMDIWallpaper::TMDIWallpaper(QMainWindow* frame) : QObject(frame), FFrame(frame) {
    FArea = frame ? qobject_cast<QMdiArea*>(frame->centralWidget()) : nullptr;
    if (!FArea)
        throw EQxError(QStringLiteral("This is no MDI frame window!"));
    if (frame->property(kProperty).toBool())
        throw EQxError(QStringLiteral("Only one instance of TMDIWallpaper allowed"));
    frame->setProperty(kProperty, true);
    FPicture = DefaultPicture();
    FViewport = FArea->viewport();
    FViewport->installEventFilter(this);
}

TMDIWallpaper::~TMDIWallpaper() {
    if (FFrame)
        FFrame->setProperty(kProperty, false);
}

void TMDIWallpaper::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    FArea->viewport()->update();
}

void TMDIWallpaper::SetMode(TMode mode) {
    FMode = mode;
    FArea->viewport()->update();
}

bool TMDIWallpaper::eventFilter(QObject* watched, QEvent* event) {
    // Events reach the filter while the main window takes its area down: nothing but
    // a paint of the live viewport is looked at.
    if (event->type() != QEvent::Paint || !FViewport || watched != FViewport)
        return false;
    QWidget* viewport = FViewport;
    QPainter p(viewport);
    p.fillRect(viewport->rect(), FArea->background());
    if (!FPicture.isNull()) {
        switch (FMode) {
        case Tile:
            p.drawTiledPixmap(viewport->rect(), FPicture);
            break;
        case Centre:
            p.drawPixmap((viewport->width() - FPicture.width()) / 2,
                         (viewport->height() - FPicture.height()) / 2, FPicture);
            break;
        case TopLeft:
            p.drawPixmap(0, 0, FPicture);
            break;
        case Stretch:
            p.drawPixmap(viewport->rect(), FPicture);
            break;
        }
    }
    return true;
}
