#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QImage>
#include <QPushButton>

// Base of the push buttons of stored layouts: caption, default and cancel flags, the
// glyph of bitmap buttons (Glyph.Data, several glyphs side by side, the colour of the
// lower left pixel transparent) and its placement.
class TLayoutButton : public QPushButton, public TLayoutControl {
    Q_OBJECT
public:
    explicit TLayoutButton(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(75, 25); }
    bool CanHoldChildren() const override { return false; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;

    QString Caption() const { return FCaption; }
    // The glyph shown, null when the layout gives none.
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& glyph, int numGlyphs = 1);
    int ModalResult = 0;

protected:
    // The picture a button shows when its layout gives no glyph.
    virtual QIcon DefaultIcon() const { return QIcon(); }

private:
    QString FCaption;
    QImage FGlyph;
    int FNumGlyphs = 1;
};
