#pragma once

#include <QObject>
#include <functional>

// Keyboard and mouse input, and requests to close windows, are swallowed while an
// object of this class lives, so that a clerk cannot start a second command while
// the program waits for the first. Windows are still painted.
class TInputBlocker : public QObject {
public:
    TInputBlocker();
    ~TInputBlocker() override;
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

    // Whether the event is one of the keyboard, mouse or touch events a blocker swallows.
    static bool IsInputEvent(int type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs work on a thread of its own and waits for it while this thread keeps the
// windows painted and input is blocked (TInputBlocker). What work throws is thrown
// here. Calls work queued to this thread (progress reports) are all delivered before
// it returns. Without an application object the work simply runs here.
void RunInBackground(const std::function<void()>& work);
