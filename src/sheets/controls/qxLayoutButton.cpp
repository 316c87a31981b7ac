/*
 * Turns the stored properties of a button layout into a working push button. ApplyProperty only
 * records Glyph.Data and NumGlyphs, so they may come in either order; LayoutLoaded then hands both
 * to SetGlyph, which cuts out the first glyph, clears its key colour and sets the icon.
 */
#include "qxLayoutButton.h"

#include "platform/utLayoutGraphics.h"

namespace {

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TLayoutButton::TLayoutButton(QWidget* parent) : QPushButton(parent), TLayoutControl(this) {
    // In a dialog Qt makes push buttons auto-default, so Enter would press the focused one; with
    // this off, Enter goes to the button marked by Default.
    setAutoDefault(false);
}

bool TLayoutButton::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Glyph.Data")) {
        FGlyph = LayoutGraphics::BitmapFromData(p.Value.Bytes);
    } else if (Is(p, "NumGlyphs")) {
        FNumGlyphs = BoundedInt(p.Value, 1, 4, 1);
    } else if (Is(p, "Default")) {
        setDefault(p.Value.ToBool(false));
    } else if (Is(p, "ModalResult")) {
        ModalResult = int(p.Value.ToInt(0));
    } else if (Is(p, "Cancel") || Is(p, "Kind") || Is(p, "Layout") || Is(p, "Margin") || Is(p, "Spacing") ||
               Is(p, "WordWrap") || Is(p, "Style")) {
    } else {
        // The names with an empty branch above count as handled and never reach the base class.
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

void TLayoutButton::SetCaption(const QString& caption) {
    FCaption = caption;
    setText(StripAccelerator(caption));
}

void TLayoutButton::SetGlyph(const QImage& glyph, int numGlyphs) {
    FGlyph = glyph;
    // At least 1, as the width is divided by it below: a picture 64 wide with 2 glyphs gives a
    // first glyph 32 wide.
    FNumGlyphs = qBound(1, numGlyphs, 4);
    if (FGlyph.isNull()) {
        setIcon(DefaultIcon());
        return;
    }
    // The first of the glyphs side by side is the normal one; the lower left pixel's
    // colour is transparent.
    QImage first = FGlyph.copy(0, 0, FGlyph.width() / FNumGlyphs, FGlyph.height())
                       .convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which overwrites this pixel too.
    const QRgb key = first.pixel(0, first.height() - 1);
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) == key)
                first.setPixel(x, y, qRgba(0, 0, 0, 0));
    setIcon(QIcon(QPixmap::fromImage(first)));
    setIconSize(first.size());
}

void TLayoutButton::LayoutLoaded(TLayoutLoadContext&) {
    // Also needed without a glyph: a null image gives the button its DefaultIcon.
    SetGlyph(FGlyph, FNumGlyphs);
}
