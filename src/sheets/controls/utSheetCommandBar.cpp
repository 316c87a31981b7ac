/*
 * Connects command actions to handlers that can be exchanged at run time. Each action is wired
 * once to its position in the item list, and the handler is looked up there on every trigger, so
 * replacing it needs no new connection.
 */
#include "utSheetCommandBar.h"

#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QAction>

TActionCommandBar::TActionCommandBar(QObject* parent) : QObject(parent) {}

TActionCommandBar::~TActionCommandBar() = default;

void TActionCommandBar::AddItem(QAction* action) {
    if (!action)
        return;
    const int index = int(FItems.size());
    FItems.append({action, nullptr});
    // Capturing the index works because items are appended and never removed or reordered.
    connect(action, &QAction::triggered, this, [this, index] { Run(index); });
}

QAction* TActionCommandBar::Item(int index) const {
    return index >= 0 && index < FItems.size() ? FItems.at(index).Action.data() : nullptr;
}

std::function<void()> TActionCommandBar::Handler(int index) const {
    return index >= 0 && index < FItems.size() ? FItems.at(index).Handler : nullptr;
}

int TActionCommandBar::IndexOfTag(int tag) const {
    // An action without data is skipped, as its value would convert to 0 and match tag 0. Deleted
    // actions keep their slot but read as null.
    for (int i = 0; i < FItems.size(); ++i)
        if (const QAction* a = FItems.at(i).Action; a && a->data().isValid() && a->data().toInt() == tag)
            return i;
    return -1;
}

void TActionCommandBar::SetItemEnabled(int index, bool enabled) {
    if (QAction* a = Item(index))
        a->setEnabled(enabled);
}

void TActionCommandBar::SetItemHandler(int index, std::function<void()> handler) {
    if (index >= 0 && index < FItems.size())
        FItems[index].Handler = std::move(handler);
}

void TActionCommandBar::SetItemVisible(int index, bool visible) {
    if (QAction* a = Item(index))
        a->setVisible(visible);
}

void TActionCommandBar::Run(int index) {
    // A copy: the handler may give the item another one while it runs.
    const std::function<void()> handler = Handler(index);
    if (!handler)
        return;
    try {
        handler();
    } catch (const EQxError& e) {
        // Other exception types are not caught here.
        ShowError(e.Message());
    }
}
