#pragma once

#include "sheets/fields/utCustomField.h"

// Kind 101 with data type 8: a picture in a blob column. It is never calculated by
// the sheet; a double click on its control opens the picture window on the column.
class TImageField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
    void ControlDblClick(QWidget* sender) override;
    // Opens the picture window (the current row only).
    void Calculate(bool mainRecord) override;
    // .jpg files are taken where the control shows them (the JPEG-capable pictures).
    bool AcceptsJpeg() const;
};
