#include "utQxButtonActions.h"

#include "sheets/controllers/utInSheet.h"
#include "sheets/controls/qxButton.h"

#include <QPointer>

namespace {
IqxButtonActions* GActions = nullptr;
const char* const kBound = "qxButtonBound";
} // namespace

IqxButtonActions* SetqxButtonActions(IqxButtonActions* actions) {
    IqxButtonActions* previous = GActions;
    GActions = actions;
    return previous;
}

IqxButtonActions* qxButtonActions() {
    return GActions;
}

void BindqxButton(TqxButton* button, TCustomSheet* sheet) {
    if (!button || !sheet || button->property(kBound).toBool())
        return;
    button->setProperty(kBound, true);
    QObject::connect(button, &QPushButton::clicked, button, [button, sheet = QPointer<TCustomSheet>(sheet)] {
        if (IqxButtonActions* actions = qxButtonActions(); actions && sheet)
            actions->ButtonClick(*button, *sheet);
    });
}
