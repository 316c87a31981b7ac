/*
 * Connects a command button's clicks to the installed actions; a dynamic property marks the
 * button, so binding it again adds no second connection.
 */
#include "utQxButtonActions.h"

#include "sheets/controllers/utInSheet.h"
#include "sheets/controls/qxButton.h"

#include <QPointer>

namespace {
const char* const kBound = "qxButtonBound";
} // namespace

void BindqxButton(TqxButton* button, TCustomSheet* sheet) {
    if (!button || !sheet || button->property(kBound).toBool())
        return;
    button->setProperty(kBound, true);
    // The guarded pointer becomes null when the sheet is destroyed first.
    QObject::connect(button, &QPushButton::clicked, button, [button, sheet = QPointer<TCustomSheet>(sheet)] {
        if (IqxButtonActions* actions = TService<IqxButtonActions>::Get(); actions && sheet)
            actions->ButtonClick(*button, *sheet);
    });
}
