#pragma once

// Showing a window and waiting for its first paint, for the benchmarks that time what a
// clerk waits for: the sheet on the screen, not the widgets built in memory.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

// Shows the window of the widget and returns once a paint of it (or of a widget inside
// it) has been delivered and the event that carried it has been handled to its end, so
// the whole window has been drawn into its backing store and flushed. False when no
// paint came within the time-out.
inline bool ShowAndWaitForPaint(QWidget& widget, int timeoutMs = 10000) {
    struct TPaintWatch : QObject {
        QWidget* Window = nullptr;
        bool Painted = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == Window)
                Painted = true;
            return false;
        }
    } watch;
    watch.Window = widget.window();
    QCoreApplication::instance()->installEventFilter(&watch);
    watch.Window->show();
    QElapsedTimer timer;
    timer.start();
    while (!watch.Painted && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.Painted;
}
