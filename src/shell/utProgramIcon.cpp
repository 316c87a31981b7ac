#include "utProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Outside any namespace: the macro declares the resource's own initialiser.
static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

QIcon ProgramIcon() {
    static QIcon icon;
    if (!icon.isNull())
        return icon;
    InitShellResources();
    // Rendered here rather than through Qt's SVG icon plug-in, which an installation
    // may lack: the pictures are made once, in every size a frame may ask for.
    QSvgRenderer svg(QStringLiteral(":/shell/icons/ReportData.svg"));
    if (!svg.isValid())
        return icon;
    for (const int side : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}
