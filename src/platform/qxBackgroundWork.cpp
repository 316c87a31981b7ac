/*
 * Runs a piece of work on a second thread while the calling thread spins a local event loop, so
 * painting goes on and user input is dropped by an application-wide event filter. The worker
 * stores what was thrown, raises an atomic flag and queues a quit to the loop. The caller then
 * joins the thread before the stack objects it refers to go away, delivers queued calls and
 * rethrows.
 */
#include "qxBackgroundWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <atomic>
#include <exception>
#include <thread>

TInputBlocker::TInputBlocker() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TInputBlocker::~TInputBlocker() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TInputBlocker::IsInputEvent(int type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool TInputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (IsInputEvent(event->type()))
        return true;
    // The window manager's close button must not take a window away under the work.
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RunInBackground(const std::function<void()>& work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    TInputBlocker blocker;
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the quit is posted: the other way round the loop could wake, still read false
        // and enter exec again with no quit left to end it.
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!finished)
        loop.exec();
    worker.join();
    // Progress reports still on their way arrive now, not after the caller moved on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (failure)
        std::rethrow_exception(failure);
}
