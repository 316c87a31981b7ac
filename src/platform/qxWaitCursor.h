#pragma once

#include <QApplication>

// The hourglass for the duration of a scope, restored on every way out. Without a
// widget application (command-line tools, tests without a GUI) it does nothing.
class TWaitCursor {
public:
    TWaitCursor() : FOn(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (FOn)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor() {
        if (FOn)
            QApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool FOn;
};
