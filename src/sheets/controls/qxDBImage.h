#pragma once

#include "sheets/controls/qxDBControls.h"

// A data-aware picture of sheet layouts whose paste (Ctrl+V) can be vetoed: the paste
// reaches the picture only when every receiver of PasteQuery leaves canPaste true.
class TqxDBImage : public Layout::TDBImage {
    Q_OBJECT
public:
    using Layout::TDBImage::TDBImage;

Q_SIGNALS:
    // OnPasteQuery of the layout: canPaste starts true.
    void PasteQuery(QObject* sender, bool* canPaste);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
