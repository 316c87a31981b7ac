/*
 * Turns stored colour, font and picture values into Qt objects. A colour goes in two steps:
 * ColorValue brings an identifier or an integer to one 64-bit number, and ToQColor resolves that
 * number to RGB, asking the application palette for system colours. ApplyFontProperty gathers
 * single font properties in a TFontProps and uses both steps for the font colour. The picture
 * functions strip the stored headers and leave the recognition of the image format to Qt. The font
 * substitutes are process-wide and have to be installed before layout fonts are matched.
 */
#include "utLayoutGraphics.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <cmath>

namespace LayoutGraphics {

namespace {

struct TNamedColor {
    const char* Name;
    // 64 bits wide, so that 0xFF00000F stays positive and equals what ColorValue makes of the same
    // colour stored as a negative integer.
    qint64 Value;
};

// The colour constants of the layout tool: RGB values as 0x00BBGGRR, system colours as
// 0xFF000000 + their index.
const TNamedColor kColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", kColorNone},
    {"clDefault", kColorDefault},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
};

// Picks the palette role nearest to a system colour index. The palette is fetched at each call, so
// a changed theme shows in the next colour asked for. An index without a case of its own, such as
// 25, gets the button colour.
QColor SystemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0:  // scroll bar
    case 15: // button face
    case 4:  // menu
    case 30: // menu bar
    case 10:
    case 11:
        return palette.color(QPalette::Button);
    case 1:
        // The desktop and the title bars (1, 2, 3, 27, 28) have no palette role, so they get fixed
        // colours that do not follow the theme.
        return QColor(0x3A, 0x6E, 0xA5);
    case 2:
    case 27:
        return QColor(0x0A, 0x24, 0x6A);
    case 3:
    case 28:
        return QColor(0x80, 0x80, 0x80);
    case 5: // window
        return palette.color(QPalette::Base);
    case 6:
    case 21: // 3D dark shadow
        return palette.color(QPalette::Shadow);
    case 7:
    case 8: // window text
        return palette.color(QPalette::Text);
    case 9:
    case 14: // highlight text
        return palette.color(QPalette::HighlightedText);
    case 12: // application work space
        return palette.color(QPalette::Dark);
    case 13: // highlight
    case 29:
        return palette.color(QPalette::Highlight);
    case 16: // button shadow
        return palette.color(QPalette::Dark);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    case 19:
        return QColor(0xD4, 0xD0, 0xC8);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 22: // 3D light
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    default:
        return palette.color(QPalette::Button);
    }
}

} // namespace

// Compares without regard to letter case, one entry after the other. When no name matches, color
// keeps the value the caller gave it.
bool ColorFromIdent(const QString& ident, qint64& color) {
    for (const TNamedColor& c : kColors) {
        if (ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            color = c.Value;
            return true;
        }
    }
    return false;
}

// Brings both stored forms to the same number: the integer -16777201 becomes 0xFF00000F, which is
// also what the identifier clBtnFace gives. A value of another kind returns false and leaves color
// as it was.
bool ColorValue(const TStreamValue& value, qint64& color) {
    if (value.IsInteger()) {
        // Stored as a signed 32-bit value: system colours come out negative.
        color = qint64(quint32(qint32(value.Int)));
        return true;
    }
    if (value.Kind == TStreamValueKind::Ident)
        return ColorFromIdent(value.Text, color);
    return false;
}

QColor ToQColor(qint64 color) {
    const quint32 v = quint32(color);
    // The markers have to be caught before the bytes are split: by its low three bytes kColorNone
    // would come out white and kColorDefault black.
    if (color == kColorNone || color == kColorDefault)
        return QColor();
    // A top byte of 0xFF marks a system colour and the low byte is its index: 0xFF00000F asks for
    // index 15. In the RGB case below red is the lowest byte, so 0x0000FF is pure red.
    if ((v & 0xFF000000u) == 0xFF000000u)
        return SystemColor(int(v & 0xFF));
    // 0x02BBGGRR and 0x01… (palette-relative, palette index) are shown by their RGB part.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Touched is set for each known name, even when its value is out of range or has no effect, so it
// tells that a font property was seen and not that the font changed. Height and size both set the
// pixel size; the one applied last wins.
bool ApplyFontProperty(const QString& subName, const TStreamValue& value, TFontProps& props) {
    const QString name = subName.toLower();
    if (name == QLatin1String("name")) {
        const QString family = value.ToString();
        if (!family.isEmpty())
            props.Font.setFamily(family);
    } else if (name == QLatin1String("height")) {
        // Negative: the character height in pixels; positive: the cell height, which
        // includes the internal leading (about a sixth of it).
        const qint64 height = value.ToInt(0);
        // A height of -16 gives 16 pixels, and a cell height of 16 gives 13.6, rounded to 14. Zero
        // and heights of 1000 or more either way leave the size as it was.
        if (height < 0 && height > -1000)
            props.Font.setPixelSize(int(-height));
        else if (height > 0 && height < 1000)
            props.Font.setPixelSize(qMax(1, int(std::lround(double(height) * 0.85))));
    } else if (name == QLatin1String("size")) {
        // Points at the 96 pixels per inch the layouts were drawn at.
        const double points = value.IsInteger() ? double(value.Int) : value.ToDouble(0);
        // 9 points give 12 pixels. The lower bound of 1 is for fractions such as 0.3 points, which
        // round to 0, a pixel size QFont does not accept.
        if (points > 0 && points < 1000)
            props.Font.setPixelSize(qMax(1, int(std::lround(points * 96.0 / 72.0))));
    } else if (name == QLatin1String("style")) {
        // The stored set is the whole style: a flag that is not named is switched off, so an empty
        // set makes the font plain again.
        props.Font.setBold(value.Names.contains(QStringLiteral("fsBold"), Qt::CaseInsensitive));
        props.Font.setItalic(value.Names.contains(QStringLiteral("fsItalic"), Qt::CaseInsensitive));
        props.Font.setUnderline(value.Names.contains(QStringLiteral("fsUnderline"), Qt::CaseInsensitive));
        props.Font.setStrikeOut(value.Names.contains(QStringLiteral("fsStrikeOut"), Qt::CaseInsensitive));
    } else if (name == QLatin1String("color")) {
        qint64 color = 0;
        if (ColorValue(value, color)) {
            const QColor c = ToQColor(color);
            // "None" and "default" give an invalid colour. Color and ColorSet then stay as they
            // were, and a colour from an earlier property is kept.
            if (c.isValid()) {
                props.Color = c;
                props.ColorSet = true;
            }
        }
    } else if (name == QLatin1String("charset") || name == QLatin1String("pitch") ||
               name == QLatin1String("orientation") || name == QLatin1String("quality")) {
        // The character set picks a code page on the original platform; text here is
        // Unicode, and the substitutes below find fonts with Chinese glyphs.
    } else {
        // Leaves before Touched is set, so an unknown name changes nothing in props.
        return false;
    }
    props.Touched = true;
    return true;
}

// Installs the substitutes first, so that the family name finds a font with Chinese glyphs on a
// machine without 宋体. 12 pixels are 9 points at 96 pixels per inch.
QFont DefaultLayoutFont() {
    InstallFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

// insertSubstitutions appends to a table shared by the whole process, so the flag keeps a second
// call from going through the lists again. This lets DefaultLayoutFont call it every time.
void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The order within a list is the order of preference: Qt takes a later family when the earlier
    // ones are not there. This list begins with serif faces, the next two with sans-serif ones.
    const QStringList song = {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                              QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList hei = {QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList sans = {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                              QStringLiteral("Noto Sans CJK SC")};
    for (const char* name : {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong", "楷体",
                             "楷体_GB2312", "KaiTi"})
        QFont::insertSubstitutions(QString::fromUtf8(name), song);
    for (const char* name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), hei);
    for (const char* name :
         {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Arial"})
        QFont::insertSubstitutions(QString::fromUtf8(name), sans);
}

namespace {

// No format is passed, so Qt tells it from the content. Empty or unreadable bytes give a null
// image, which the callers take as the sign to try again.
QImage ImageFrom(const QByteArray& bytes) {
    QImage image;
    if (bytes.isEmpty())
        return image;
    image.loadFromData(bytes);
    return image;
}

// Drops a 32-bit size in front of the data when it matches what follows.
QByteArray WithoutSizePrefix(const QByteArray& data) {
    if (data.size() >= 4) {
        // Put together byte by byte, lowest first, so the result does not depend on the machine's
        // byte order. In data of 1082 bytes that begin with 36 04 00 00, the size is 1078, which
        // is 1082 - 4, and the four bytes are dropped.
        const quint32 size = quint32(quint8(data[0])) | (quint32(quint8(data[1])) << 8) |
                             (quint32(quint8(data[2])) << 16) | (quint32(quint8(data[3])) << 24);
        if (qint64(size) == qint64(data.size()) - 4)
            return data.mid(4);
    }
    return data;
}

} // namespace

QImage PictureFromData(const QByteArray& data) {
    if (data.isEmpty())
        return QImage();
    // The first byte is the length of the class name: with 7 the name fills bytes 1 to 7 and the
    // graphic starts at byte 8. The name itself is not looked at.
    const int nameLength = quint8(data[0]);
    // The name would run past the end of the data. A name that ends exactly there passes, and the
    // empty graphic then gives a null image.
    if (1 + nameLength > data.size())
        return QImage();
    const QByteArray graphic = data.mid(1 + nameLength);
    QImage image = ImageFrom(WithoutSizePrefix(graphic));
    // The first four bytes of a graphic without a size may equal the remaining length by chance;
    // the uncut data is then the readable one.
    if (image.isNull())
        image = ImageFrom(graphic);
    return image;
}

QImage BitmapFromData(const QByteArray& data) {
    QImage image = ImageFrom(WithoutSizePrefix(data));
    // As in PictureFromData, the uncut data gets its turn when the shortened data is no image.
    if (image.isNull())
        image = ImageFrom(data);
    return image;
}

} // namespace LayoutGraphics
