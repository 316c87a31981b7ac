#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// The program's formatting routines: number patterns, currency, the general number
// form and date-time patterns. Sheets, print sheets and template filling all format
// through these, so a pattern means the same everywhere.
//
// Every routine takes the settings it formats with; the default is the program's own
// fixed settings (Chinese names, "yyyy-MM-dd", "HH:mm:ss"), which do not follow the
// desktop's locale so that a case prints the same on every machine.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'-';
    QChar TimeSeparator = u':';
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString; // used by the "ampm" specifier
    QString TimePMString;
    QStringList ShortMonthNames; // 12 entries, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 entries, Sunday first
    QStringList LongDayNames;
    QString CurrencyString;
    // Placement of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // Negative amounts: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$",
    // 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $",
    // 14 "($ 1)", 15 "(1 $)".
    int NegCurrFormat = 2;
    int CurrencyDecimals = 2;

    // The program's settings: the date and time formats fixed at start-up, Chinese
    // month and weekday names ("三月", "星期一"), the yuan sign.
    static const TFormatSettings& Program();
    // English (United States) settings: "/" dates, English names, "$". The sample
    // captions of the offered display formats are written in these.
    static const TFormatSettings& EnglishUS();
};

namespace Fmt {

// Shortest text of the value with up to 15 significant digits: fixed notation for
// values from 0.00001 to below 10^15, otherwise scientific ("1E20", "1.5E-7").
// Not-a-number and infinities give "NAN", "INF" and "-INF".
QString FloatToStrGeneral(double value, const TFormatSettings& settings = TFormatSettings::Program());

// Fixed notation with the given number of decimals (rounded half away from zero on
// the value's 15 significant digits), optionally with thousand separators.
QString FloatToStrFixed(double value, int decimals, bool thousands,
                        const TFormatSettings& settings = TFormatSettings::Program());

// Number pattern. Sections separated by ";" serve positive, negative and zero values
// (a missing or empty negative section formats the absolute value with the first
// section and a leading "-"; a missing zero section uses the first). In a section:
//   0     a digit, written even when it is a leading or trailing zero
//   #     a digit, left out when it is a leading or trailing zero
//   .     the decimal separator (the first one only)
//   ,     thousand separators in the integer part (anywhere in the section)
//   E+ E- e+ e-  scientific notation; the zeros after it set the exponent's digits
//   $     the currency symbol of the settings
//   '…' "…"  literal text
//   anything else (including "%", which does not scale) is written as it stands.
// An empty pattern gives the general form.
QString FormatFloat(const QString& pattern, double value,
                    const TFormatSettings& settings = TFormatSettings::Program());

// Number of decimals a pattern asks for: the digit placeholders after the "." of its
// first section (0 when it has none).
int PatternDecimals(const QString& pattern);

// The value as an amount of money by the settings' own rules: currency symbol and
// its placement, the negative form, thousand separators and the given decimals.
QString FormatCurrency(double value, int decimals,
                       const TFormatSettings& settings = TFormatSettings::Program());

// Date-time pattern. Letters are not case-sensitive.
//   y yy        two-digit year          yyy yyyy   four-digit year
//   m mm        month (minutes right after h/hh)
//   mmm mmmm    short and long month name
//   d dd        day                     ddd dddd   short and long weekday name
//   ddddd       the short date format   dddddd     the long date format
//   h hh        hour (12-hour clock when an am/pm specifier follows)
//   n nn        minutes                 s ss       seconds
//   z zzz       milliseconds            t tt       short and long time format
//   am/pm a/p   "am"/"pm" or "a"/"p", in the letter case written in the pattern
//   ampm        the settings' AM and PM texts
//   c           short date, then long time unless the time is exactly midnight
//   /  :        the settings' date and time separators
//   '…' "…"     literal text; every other character stands for itself.
QString FormatDateTime(const QString& pattern, const QDate& date, const QTime& time,
                       const TFormatSettings& settings = TFormatSettings::Program());
QString FormatDateTime(const QString& pattern, const QDateTime& value,
                       const TFormatSettings& settings = TFormatSettings::Program());

} // namespace Fmt
