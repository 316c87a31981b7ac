#pragma once

#include <QString>

class QWidget;
class QMdiArea;
class QMdiSubWindow;

// What windows of the lower libraries need from the main window: the MDI area
// they live in, the window list, and closing the case windows. The main window
// registers itself at start-up; tests may register a stand-in.
class TMainHost {
public:
    virtual ~TMainHost() = default;
    virtual QWidget* MainWindow() = 0;
    virtual QMdiArea* MdiArea() = 0;
    // Sets the form's caption and lists it under the list name ("dxBarListWindows").
    virtual void RegisterChildWindow(const QString& listName, const QString& caption, QWidget* form) = 0;
    virtual void UnregisterChildWindow(const QString& listName, QWidget* form) = 0;
    // Closes the open case window; true when no child window remains.
    virtual bool CloseCaseWindows() = 0;
    // Makes the form an MDI child (freed when closed) and shows it.
    virtual QMdiSubWindow* AddChildWindow(QWidget* form) = 0;
};

// The case window (TInSheetEditForm) marks itself with this property set to true;
// the main window tells it from the case's other windows by it.
inline constexpr const char* kCaseWindowProperty = "qxCaseWindow";

TMainHost* MainHost();
void SetMainHost(TMainHost* host);

// Walks the MDI children from the last to the first and returns the first form of
// the class (a QObject class name) whose caption is the text (any caption when the
// text is empty); when show is set the window is restored and brought to the front.
QWidget* FindChildWindow(const char* className, const QString& caption, bool show);
// Brings the MDI child holding the form to the front, restoring it from minimised.
void ShowChildWindow(QWidget* form);
