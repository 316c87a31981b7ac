/*
 * Lets the receivers of PasteQuery veto a paste key, which is then consumed; other keys pass
 * straight through.
 */
#include "qxDBImage.h"

#include <QKeyEvent>

void TqxDBImage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        bool canPaste = true;
        Q_EMIT PasteQuery(this, &canPaste);
        if (!canPaste) {
            event->accept();
            return;
        }
    }
    Layout::TDBImage::keyPressEvent(event);
}
