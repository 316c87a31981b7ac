#pragma once

#include "platform/utComponentTree.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Colours, fonts and pictures as stored layouts (sheet and report layouts) write them.
namespace LayoutGraphics {

// A stored colour value: 0x00BBGGRR for an RGB colour, 0xFF0000nn for the system colour
// with index nn (button face, window, …), plus the "none" and "default" markers.
constexpr qint64 kColorNone = 0x1FFFFFFF;
constexpr qint64 kColorDefault = 0x20000000;

// The colour value named by an identifier (clRed, clBtnFace, …).
bool ColorFromIdent(const QString& ident, qint64& color);
// The colour value of a stored property (identifier or integer).
bool ColorValue(const TStreamValue& value, qint64& color);
// The colour shown for a colour value; system colours follow the application palette.
// Invalid for "none" and "default".
QColor ToQColor(qint64 color);

// Font properties of a control, gathered property by property ("Font.Name", …)
// before they are applied at once.
struct TFontProps {
    QFont Font;
    QColor Color;
    bool ColorSet = false;
    bool Touched = false;
};
// Applies one font sub-property ("Name", "Height", "Size", "Style", "Color",
// "Charset", "Pitch"); false when the name is not a font property.
bool ApplyFontProperty(const QString& subName, const TStreamValue& value, TFontProps& props);

// The font a layout means when it names none: 宋体 at 12 pixels, the default of the
// configuration tool that draws sheet layouts.
QFont DefaultLayoutFont();

// Teaches the font matcher the Windows font names layouts use, so that 宋体, 黑体 or
// "MS Sans Serif" find a font of the same kind here. Called once before building.
void InstallFontSubstitutes();

// Picture.Data of an image: the graphic's class name as a short string, then the
// graphic's own data (bitmaps and JPEG images with a 32-bit size in front).
QImage PictureFromData(const QByteArray& data);
// Glyph.Data / Bitmap.Data: a 32-bit size and a BMP file.
QImage BitmapFromData(const QByteArray& data);

} // namespace LayoutGraphics
