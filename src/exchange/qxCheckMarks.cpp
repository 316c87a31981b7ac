/*
 * Paints the check marks and badges at run time, with no image files. Both pictures start
 * transparent, get a coloured shape and then a white sign or word on top. They share PassColor and
 * FailColor, so marks, badges and texts agree.
 */
#include "qxCheckMarks.h"

#include <QPainter>
#include <QPainterPath>

QColor PassColor() {
    return QColor(0x1e, 0x8c, 0x3a);
}

QColor FailColor() {
    return QColor(0xd0, 0x21, 0x21);
}

QPixmap CheckMark(int state, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // States other than 1 and 0 are grey and get the question mark below.
    const QColor colour = state == 1 ? PassColor() : state == 0 ? FailColor() : QColor(0x90, 0x90, 0x90);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal s = size;
    // The half-pixel inset keeps the smoothed edge inside the pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    // The stroke grows with the mark: size 20 gives 2.5, size 8 gives the minimum 1.5.
    QPen pen(Qt::white, qMax(1.5, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // With a brush still set, drawPath would also fill the area enclosed by the tick.
    p.setBrush(Qt::NoBrush);
    if (state == 1) {
        QPainterPath tick;
        tick.moveTo(s * 0.27, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.69);
        tick.lineTo(s * 0.74, s * 0.33);
        p.drawPath(tick);
    } else if (state == 0) {
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    } else {
        QFont f = p.font();
        f.setPixelSize(int(s * 0.7));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
    }
    return pixmap;
}

QPixmap CheckBadge(bool passed, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(passed ? PassColor() : FailColor());
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    QFont f = p.font();
    // Half the height, but at least 9 pixels: a height of 22 gives 11.
    f.setPixelSize(qMax(9, size.height() / 2));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
               passed ? QStringLiteral("通过") : QStringLiteral("不通过"));
    return pixmap;
}
