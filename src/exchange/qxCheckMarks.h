#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the check windows: the round mark of an item (1 passed, 0 not
// passed, anything else unknown) and the pass/fail badge of a list row.
QPixmap CheckMark(int state, int size = 20);
QPixmap CheckBadge(bool passed, const QSize& size = QSize(43, 22));
// The colours of passed and not passed texts.
QColor PassColor();
QColor FailColor();
