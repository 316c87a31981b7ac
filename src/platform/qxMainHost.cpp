/*
 * Keeps one pointer to the registered main host and searches its MDI area for child windows to
 * find or bring forward; without a host or an area, a search gives null and showing a window does
 * nothing.
 */
#include "qxMainHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
TMainHost* GHost = nullptr;
}

TMainHost* MainHost() {
    return GHost;
}

void SetMainHost(TMainHost* host) {
    GHost = host;
}

QWidget* FindChildWindow(const char* className, const QString& caption, bool show) {
    if (!GHost || !GHost->MdiArea())
        return nullptr;
    const QList<QMdiSubWindow*> subs = GHost->MdiArea()->subWindowList();
    for (int i = int(subs.size()) - 1; i >= 0; --i) {
        QWidget* form = subs.at(i)->widget();
        // inherits also accepts a form whose class is derived from the one named.
        if (!form || !form->inherits(className))
            continue;
        if (!caption.isEmpty() && form->windowTitle() != caption)
            continue;
        if (show)
            ShowChildWindow(form);
        return form;
    }
    return nullptr;
}

void ShowChildWindow(QWidget* form) {
    if (!GHost || !GHost->MdiArea() || !form)
        return;
    for (QMdiSubWindow* sub : GHost->MdiArea()->subWindowList()) {
        if (sub->widget() == form) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            GHost->MdiArea()->setActiveSubWindow(sub);
            return;
        }
    }
}
