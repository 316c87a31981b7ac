// Date-time patterns of the formatting routines (see utFormat.h for the pattern language).

#include "platform/utFormat.h"

namespace Fmt {

namespace {

// The settings' own formats ("c", "ddddd", "t", …) are patterns too; a settings
// object whose short date format contains "c" must not recurse for ever.
constexpr int MaxNesting = 3;

// The sign is put in front after the padding, so Padded(-5, 2) gives "-05". A number wider than
// the width is kept whole: Padded(2024, 2) gives "2024".
QString Padded(int value, int width) {
    QString digits = QString::number(qAbs(value));
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return value < 0 ? u'-' + digits : digits;
}

// Matches without regard to case, so "Mm" is a run of two. The letter passed in must already be
// upper case.
int RunLength(const QString& pattern, int from, QChar upper) {
    int n = 0;
    while (from + n < pattern.size() && pattern.at(from + n).toUpper() == upper)
        ++n;
    return n;
}

// mid() clips at the end of the pattern, so a rest shorter than the word compares unequal instead
// of being read past its end.
bool StartsWithNoCase(const QString& pattern, int from, QLatin1StringView word) {
    return QStringView(pattern).mid(from, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// True when an am/pm specifier follows in the rest of the pattern (outside quotes):
// then hours count on a 12-hour clock.
bool TwelveHourClock(const QString& pattern, int from) {
    // Null means outside quotes; otherwise it holds the opening quote, so the other kind of quote
    // inside is plain text.
    QChar quote;
    for (int i = from; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'a' || c == u'A') {
            // These are the spellings that Append accepts under "A". Both places must know the
            // same ones, or the hour and its marker would disagree.
            if (StartsWithNoCase(pattern, i, QLatin1StringView("am/pm")) ||
                StartsWithNoCase(pattern, i, QLatin1StringView("a/p")) ||
                StartsWithNoCase(pattern, i, QLatin1StringView("ampm")))
                return true;
        }
    }
    return false;
}

// value() gives an empty string for an index outside the list, so a names list that is too short
// writes nothing instead of failing.
QString Name(const QStringList& names, int index) {
    return names.value(index);
}

// Walks the pattern once from left to right. Formats taken from the settings are expanded by a
// nested call that writes to the same out but has its own position and lastToken.
void Append(QString& out, const QString& pattern, const QDate& date, const QTime& time,
            const TFormatSettings& s, int nesting) {
    // The caller's pattern runs at level 0, so levels 0 to 3 are expanded and a call at level 4
    // adds nothing.
    if (nesting > MaxNesting)
        return;
    // Literals, separators and am/pm markers leave it alone, so in "h:mm" the H still counts at
    // the M. In "h:nn mm" the N has replaced it and "mm" is the month.
    QChar lastToken; // the last date-time letter, to tell minutes ("h:mm") from months
    const int n = pattern.size();
    int i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar upper = c.toUpper();
        if (c == u'"' || c == u'\'') {
            const int end = pattern.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            const int stop = end < 0 ? n : end;
            out += QStringView(pattern).mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (upper == u'Y') {
            const int count = RunLength(pattern, i, upper);
            // One or two letters give the year within its century, 2005 as "05"; three or more
            // give the whole year with at least four digits, 812 as "0812".
            out += count <= 2 ? Padded(qAbs(date.year()) % 100, 2) : Padded(date.year(), 4);
            i += count;
            lastToken = upper;
        } else if (upper == u'M') {
            const int count = RunLength(pattern, i, upper);
            // Three or more letters are a month name even after an hour. As lastToken becomes M
            // below, the second "mm" of "h:mm mm" is a month again.
            if (lastToken == u'H' && count <= 2)
                out += Padded(time.minute(), count == 1 ? 1 : 2);
            else if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += Padded(date.month(), 2);
            else if (count == 3)
                out += Name(s.ShortMonthNames, date.month() - 1);
            else
                out += Name(s.LongMonthNames, date.month() - 1);
            i += count;
            lastToken = upper;
        } else if (upper == u'D') {
            // Letters beyond the sixth start a new token: seven give the long date followed by the
            // day number. Runs of Y and M are taken whole instead.
            const int count = qMin(RunLength(pattern, i, upper), 6);
            // Qt counts Monday as 1 and Sunday as 7, so Sunday becomes index 0 and Saturday stays
            // 6.
            const int weekday = date.dayOfWeek() % 7; // Sunday first
            switch (count) {
            case 1:
                out += QString::number(date.day());
                break;
            case 2:
                out += Padded(date.day(), 2);
                break;
            case 3:
                out += Name(s.ShortDayNames, weekday);
                break;
            case 4:
                out += Name(s.LongDayNames, weekday);
                break;
            case 5:
                Append(out, s.ShortDateFormat, date, time, s, nesting + 1);
                break;
            default:
                Append(out, s.LongDateFormat, date, time, s, nesting + 1);
                break;
            }
            i += count;
            lastToken = upper;
        } else if (upper == u'H') {
            const int count = qMin(RunLength(pattern, i, upper), 2);
            int hour = time.hour();
            // The search starts behind the hour letters, so at 13:00 "h am/pm" gives 1, while
            // "am/pm h" gives 13.
            if (TwelveHourClock(pattern, i + count)) {
                // 0 and 12 both become 12, and 13 becomes 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += Padded(hour, count);
            i += count;
            lastToken = upper;
        } else if (upper == u'N') {
            const int count = qMin(RunLength(pattern, i, upper), 2);
            out += Padded(time.minute(), count);
            i += count;
            lastToken = upper;
        } else if (upper == u'S') {
            const int count = qMin(RunLength(pattern, i, upper), 2);
            out += Padded(time.second(), count);
            i += count;
            lastToken = upper;
        } else if (upper == u'Z') {
            const int count = qMin(RunLength(pattern, i, upper), 3);
            // 7 ms is "7" with one or two letters and "007" with three.
            out += Padded(time.msec(), count >= 3 ? 3 : 1);
            i += count;
            lastToken = upper;
        } else if (upper == u'T') {
            const int count = qMin(RunLength(pattern, i, upper), 2);
            Append(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, date, time, s, nesting + 1);
            i += count;
            lastToken = upper;
        } else if (upper == u'C') {
            Append(out, s.ShortDateFormat, date, time, s, nesting + 1);
            // At exact midnight only the date is written. This also covers a date passed without a
            // time, which FormatDateTime sets to midnight.
            if (time != QTime(0, 0)) {
                out += u' ';
                Append(out, s.LongTimeFormat, date, time, s, nesting + 1);
            }
            ++i;
            lastToken = upper;
        } else if (upper == u'A') {
            const bool pm = time.hour() >= 12;
            if (StartsWithNoCase(pattern, i, QLatin1StringView("am/pm"))) {
                // Written in the letter case of the pattern: "AM/PM" gives "PM", "am/pm" "pm".
                out += pattern.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithNoCase(pattern, i, QLatin1StringView("a/p"))) {
                out += pattern.at(pm ? i + 2 : i);
                i += 3;
            } else if (StartsWithNoCase(pattern, i, QLatin1StringView("ampm"))) {
                // This spelling takes its text from the settings, while the two above copy their
                // letters from the pattern.
                out += pm ? s.TimePMString : s.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
        } else if (c == u'/') {
            // An unquoted "/" or ":" stands for the separator of the settings. The slash inside
            // "am/pm" never gets here, as the branch above steps over the whole marker.
            out += s.DateSeparator;
            ++i;
        } else if (c == u':') {
            out += s.TimeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
}

} // namespace

// Replaces an invalid date or time, each on its own, before Append runs, so that month and weekday
// numbers are in range there. An empty pattern gives an empty text.
QString FormatDateTime(const QString& pattern, const QDate& date, const QTime& time,
                       const TFormatSettings& settings) {
    // A time without a date sits on the zero day of the date-time scale, a date
    // without a time at midnight.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    const QTime t = time.isValid() ? time : QTime(0, 0);
    QString out;
    Append(out, pattern, d, t, settings, 0);
    return out;
}

// A null QDateTime has neither a valid date nor a valid time, so it is written as midnight of 30
// December 1899.
QString FormatDateTime(const QString& pattern, const QDateTime& value, const TFormatSettings& settings) {
    return FormatDateTime(pattern, value.date(), value.time(), settings);
}

} // namespace Fmt
