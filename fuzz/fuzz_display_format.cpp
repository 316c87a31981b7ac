// Random patterns and values through the formatting routines (number and date-time
// patterns, currency, edit masks) and through TqxDisplayFormat for every data type.
//
// Input: one byte selecting the data type and the settings, eight bytes taken as a
// double (also the date and time), then the pattern and the value text separated by
// the first zero byte.

#include "platform/utEditMask.h"
#include "platform/utFormat.h"
#include "printing/qxDisplayFormat.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const int DataTypes[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 16, 24};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9)
        return 0;
    const uint8_t selector = data[0];
    double number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    int64_t bits = 0;
    std::memcpy(&bits, data + 1, sizeof bits);
    const char* rest = reinterpret_cast<const char*>(data + 9);
    const size_t restSize = size - 9;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t patternSize = zero ? static_cast<const char*>(zero) - rest : restSize;
    const QString pattern = QString::fromUtf8(rest, static_cast<qsizetype>(patternSize));
    const QString valueText =
        zero ? QString::fromUtf8(rest + patternSize + 1, static_cast<qsizetype>(restSize - patternSize - 1))
             : QString();

    const TFormatSettings& settings =
        (selector & 0x80) ? TFormatSettings::EnglishUS() : TFormatSettings::Program();
    // Dates across the whole range QDate knows, times across a day.
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(bits % 400000000));
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>((bits >> 8) % 86400000));

    Fmt::FormatFloat(pattern, number, settings);
    Fmt::FormatCurrency(number, static_cast<int>(selector % 20), settings);
    Fmt::FloatToStrGeneral(number, settings);
    Fmt::FloatToStrFixed(number, Fmt::PatternDecimals(pattern), (selector & 1) != 0, settings);
    Fmt::FormatDateTime(pattern, date, time, settings);

    const TEditMask mask(pattern, settings);
    const QString shown = mask.FormatText(valueText);
    int errorPos = -1;
    if (!mask.Validate(shown, &errorPos) && (errorPos < 0 || errorPos > shown.size()))
        __builtin_trap();
    if (mask.EmptyText().size() != mask.Length())
        __builtin_trap();
    mask.IsEmptyText(shown);
    mask.TextToValue(shown);
    mask.ToQtInputMask();

    TqxDisplayFormat::MoneyText(number);
    TqxDisplayFormat::NumeralText(number);
    TqxDisplayFormat::ChineseDate(date);

    const TqxDisplayFormat display;
    const int dataType = DataTypes[(selector & 0x7F) % (sizeof DataTypes / sizeof DataTypes[0])];
    const QVariant values[] = {QVariant(number),         QVariant(valueText), QVariant((bits & 1) != 0),
                               QVariant(date),           QVariant(time),      QVariant(QDateTime(date, time)),
                               QVariant(qlonglong(bits))};
    for (const QVariant& value : values)
        display.FormatWith(pattern, dataType, value, settings);
    QStringList list;
    display.DisplayFormats(dataType, list);
    return 0;
}
