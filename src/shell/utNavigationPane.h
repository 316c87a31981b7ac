#pragma once

#include "qxTaskPane.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QStringList>

class TReportDataMainForm;

// The main window's task pane: one page "电子报件" with the business types to start
// a case of, the outside filing programs, and the recent files to open again. The
// pane's window is docked at the right edge of the main window; whether it is shown
// is kept in the registry and follows the task-pane command of the main window.
class TNavigationPane : public QObject {
    Q_OBJECT
public:
    // What an item does (the item's Tag); its Value is a BizID or a list index.
    enum TCommand { cmdOpenRecent = 1, cmdOpen = 2, cmdNewOfBiz = 3, cmdNew = 4, cmdOutsideProgram = 99 };

    // Builds the pane for the main window from its business list, its outside
    // programs and its recent files, and shows it as the registry says.
    explicit TNavigationPane(TReportDataMainForm& main);
    // Stores whether the pane is shown and frees its window.
    ~TNavigationPane() override;

    TPaneForm* Window() const { return FWindow; }
    TqxTaskPane* Pane() const;
    bool Shown() const;
    void SetShown(bool shown);

    // The command of a clicked item, with the hourglass.
    void ItemClick(TqxTaskPaneItem* item);

private:
    void Build();

    TReportDataMainForm& FMain;
    QPointer<TPaneForm> FWindow;
    QPointer<QAction> FToggle;
    QStringList FRecentFiles; // the recent files as the pane lists them
};

// Software\Norvalis\QX700\ReportData\TaskPane, value Visible.
extern const QString kTaskPaneKey;
