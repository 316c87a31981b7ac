#pragma once

#include "platform/utFormat.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// Field type codes of the data layer's columns, as display formats know them.
namespace QxFieldType {
constexpr int String = 1;
constexpr int Smallint = 2;
constexpr int Integer = 3;
constexpr int Word = 4;
constexpr int Boolean = 5;
constexpr int Float = 6;
constexpr int Currency = 7;
constexpr int BCD = 8;
constexpr int Date = 9;
constexpr int Time = 10;
constexpr int DateTime = 11;
constexpr int AutoInc = 14;
constexpr int Blob = 15;
constexpr int Memo = 16;
constexpr int WideString = 24;
} // namespace QxFieldType

// Turns a field value into the text a template placeholder asks for with its display
// format: edit masks for texts, number patterns, currency, boolean texts, date-time
// patterns, and the Chinese conversions "人民币大写" (money in upper-case numerals),
// "数值大写" (a number in upper-case numerals) and "pdddd" (a date in Chinese
// numerals). It also lists the formats offered per data type with a sample caption.
//
// The object is stateless; template filling reaches it through DisplayFormatClass(),
// which a program may point at a subclass at start-up.
class TqxDisplayFormat {
public:
    virtual ~TqxDisplayFormat() = default;

    // The value as text by the display format, for a column of the given data type.
    virtual QString Format(const QString& displayFormat, int dataType, const QVariant& value) const;
    // Clears the list and fills it with the offered formats of the data type, each
    // entry being the sample caption, the character 1 and the format.
    virtual void DisplayFormats(int dataType, QStringList& list) const;

    // Format with explicit settings (Format uses the program's settings).
    QString FormatWith(const QString& displayFormat, int dataType, const QVariant& value,
                       const TFormatSettings& settings) const;

    // "人民币大写": 1234.5 → 壹仟贰佰叁拾肆元伍角, 100 → 壹佰元整, 0 → empty.
    static QString MoneyText(double value);
    // "数值大写": 1001 → 壹仟零壹, 12.34 → 壹拾贰点叁肆.
    static QString NumeralText(double value);
    // "pdddd": 2008-12-23 → 二○○八年十二月二十三日.
    static QString ChineseDate(const QDate& date);

    // Separator between caption and format in the entries of DisplayFormats.
    static constexpr QChar EntrySeparator = QChar(u'\x01');
};

// The display-format class the program formats with. Until one is registered, a
// TqxDisplayFormat.
const TqxDisplayFormat& DisplayFormatClass();
// Registers the class (not owned; it must outlive its use). nullptr restores the default.
void RegisterDisplayFormatClass(const TqxDisplayFormat* displayFormat);
