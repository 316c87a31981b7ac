/*
 * Checks the formatting routines against tables of input and exact expected text. For most topics
 * a data function fills rows, and a short test function fetches one row, makes a single call and
 * compares the result. Where regional conventions matter, a flag in the row picks the program's
 * settings or the US English ones, so the same pattern can be tried with both. Cases that don't
 * fit a table, such as missing dates and self-referring formats, are checked directly. The tests
 * share no changeable state, so their order doesn't matter.
 */
#include "platform/utEditMask.h"
#include "platform/utFormat.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The program's formatting routines: general and fixed numbers, number patterns,
// currency, date-time patterns and edit masks.
class TFormatTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a data function by its name, the test's name plus _data, and runs the test
    // once per row. Rename both together, or the test loses its rows.
    void general_data();
    void general();
    void numberPatterns_data();
    void numberPatterns();
    void currency_data();
    void currency();
    void patternDecimals();
    void dateTimePatterns_data();
    void dateTimePatterns();
    void dateTimeEdgeCases();
    void maskFormatText_data();
    void maskFormatText();
    void maskEmptyText();
    void maskValidate_data();
    void maskValidate();
    void maskTextToValue();
    void maskToQtInputMask_data();
    void maskToQtInputMask();
};

static const TFormatSettings& Settings(bool us) {
    return us ? TFormatSettings::EnglishUS() : TFormatSettings::Program();
}

void TFormatTest::general_data() {
    // Row values must have exactly the column's type, so whole numbers are written as 0.0 or 5.0
    // in these tables. Plain string literals are stored as QString.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("decimal") << 1234.4 << "1234.4";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    // The sum is really 0.30000000000000004. Fifteen significant digits are shown, which hides the
    // last one.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("15 digits fixed") << 123456789012345.0 << "123456789012345";
    // The fixed form ends at 15 integer digits: 123456789012345 is still written out, while 10^15
    // needs 16 and switches to an exponent.
    QTest::newRow("10^15 scientific") << 1e15 << "1E15";
    QTest::newRow("large") << 1.5e20 << "1.5E20";
    // At the small end 0.00001 is still fixed, while 1.5e-7 takes an exponent.
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("tiny") << 1.5e-7 << "1.5E-7";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "-INF";
}

void TFormatTest::general() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::FloatToStrGeneral(value), expected);
}

void TFormatTest::numberPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("expected");
    // The offered number formats with the sample value -1234.4.
    QTest::newRow("#,0;-#,0") << "#,0;-#,0" << -1234.4 << false << "-1,234";
    // Sections are separated by semicolons: positive, negative, zero. A negative section supplies
    // its own sign or brackets, and the digits come from the absolute value, so no second minus
    // appears.
    QTest::newRow("#,0.00;-#,0.00") << "#,0.00;-#,0.00" << -1234.4 << false << "-1,234.40";
    QTest::newRow("#,0.00;(#,0.00)") << "#,0.00;(#,0.00)" << -1234.4 << false << "(1,234.40)";
    QTest::newRow("($) US") << "$#,0.00;($#,0.00)" << -1234.4 << true << "($1,234.40)";
    QTest::newRow("-$ US") << "$#,0.00;-$#,0.00" << -1234.4 << true << "-$1,234.40";
    QTest::newRow("-$ no decimals US") << "$#,0;-$#,0" << -1234.4 << true << "-$1,234";
    QTest::newRow("($) no decimals US") << "$#,0;($#,0)" << -1234.4 << true << "($1,234)";
    QTest::newRow("($) program currency") << "$#,0.00;($#,0.00)" << -1234.4 << false << "(\u00A51,234.40)";
    QTest::newRow("$ positive") << "$#,0.00;($#,0.00)" << 1234.4 << true << "$1,234.40";
    // The percent sign is plain text here and the value isn't multiplied by 100. With a single
    // section, the minus is added in front.
    QTest::newRow("0 %") << "0 %" << -1234.4 << false << "-1234 %";
    QTest::newRow("0.00 %") << "0.00 %" << -1234.4 << false << "-1234.40 %";

    QTest::newRow("positive section") << "#,0;-#,0" << 1234.4 << false << "1,234";
    QTest::newRow("zero from first section") << "#,0;-#,0" << 0.0 << false << "0";
    QTest::newRow("zero section") << "0;(0);zero" << 0.0 << false << "zero";
    // An empty negative section falls back to the first one with a minus added, so -5 gives -5.
    QTest::newRow("empty negative section") << "0;;zero" << -5.0 << false << "-5";
    QTest::newRow("no -0 after rounding") << "0.00" << -0.001 << false << "0.00";
    // The section is chosen by the rounded value: -0.01 at one decimal becomes 0.0, so the third
    // section applies and not the brackets.
    QTest::newRow("rounded to zero uses zero section") << "0.0;(0.0);nil" << -0.01 << false << "nil";
    // Halves go away from zero, so 0.5 gives 1 and -2.5 gives -3. Rounding halves to even would
    // give 0 and -2.
    QTest::newRow("half away from zero") << "0" << 0.5 << false << "1";
    QTest::newRow("negative half") << "0" << -2.5 << false << "-3";
    // As a double, 2.675 lies slightly below its decimal value, as does 1.005. Rounding the binary
    // value would give 2.67 and 1.00, so the routine has to round the decimal digits.
    QTest::newRow("decimal rounding 2.675") << "0.00" << 2.675 << false << "2.68";
    QTest::newRow("decimal rounding 1.005") << "0.00" << 1.005 << false << "1.01";
    QTest::newRow("carry") << "0.00" << 9.999 << false << "10.00";
    // When no optional decimal is left, the decimal point goes too: the result is 5 and not "5.".
    QTest::newRow("optional decimals dropped") << "#.##" << 5.0 << false << "5";
    QTest::newRow("optional decimals kept") << "0.##" << 5.5 << false << "5.5";
    QTest::newRow("mandatory then optional") << "0.0#" << 5.0 << false << "5.0";
    QTest::newRow("# on zero") << "#" << 0.0 << false << "";
    QTest::newRow("leading zeros") << "00000" << 42.0 << false << "00042";
    // Digits fill the placeholders from the right, so 1234 lands behind the hyphen and 555 before
    // it.
    QTest::newRow("literal between digits") << "000-0000" << 5551234.0 << false << "555-1234";
    // Surplus integer digits are never cut off. All seven appear although the pattern has one
    // placeholder.
    QTest::newRow("more digits than placeholders") << "0" << 1234567.0 << false << "1234567";
    QTest::newRow("grouping millions") << "#,##0" << 1234567.0 << false << "1,234,567";
    QTest::newRow("no group below 1000") << "#,0" << 999.0 << false << "999";
    QTest::newRow("group at 1000") << "#,0" << 1000.0 << false << "1,000";
    // Integer digits appear even without a placeholder before the point, but a lone zero doesn't:
    // 5.5 gives 5.50 and 0.5 gives .50.
    QTest::newRow("fraction only") << ".00" << 5.5 << false << "5.50";
    QTest::newRow("fraction only below 1") << ".00" << 0.5 << false << ".50";
    QTest::newRow("quoted literal") << "'#'0" << 5.0 << false << "#5";
    QTest::newRow("double-quoted literal") << "\"No. \"0" << 7.0 << false << "No. 7";
    // The quoted semicolon is text between two digit placeholders, so 12 is split around it as
    // 1;2.
    QTest::newRow("quoted ; is no separator") << "0';'0" << 12.0 << false << "1;2";
    QTest::newRow("literal text only") << "Yes" << 5.0 << false << "Yes";
    QTest::newRow("scientific") << "0.00E+00" << 1234.4 << false << "1.23E+03";
    // E- shows a sign only for negative exponents, whereas E+ always shows one. For 0.00012 both
    // give E-4, so this row and the next expect the same text.
    QTest::newRow("scientific negative exponent") << "0.0E-0" << 0.00012 << false << "1.2E-4";
    QTest::newRow("scientific plus sign kept") << "0.0E+0" << 0.00012 << false << "1.2E-4";
    // Rounding 9.999 to two decimals gives 10.00, so the mantissa must be scaled back to 1.00 and
    // the exponent raised to 1.
    QTest::newRow("scientific carry") << "0.00E+00" << 9.999 << false << "1.00E+01";
    QTest::newRow("scientific zero") << "0.0E+00" << 0.0 << false << "0.0E+00";
    QTest::newRow("large value") << "0" << 1e20 << false << "100000000000000000000";
    // An empty pattern means the general form, without grouping. The same holds below when the
    // section that applies is empty.
    QTest::newRow("empty pattern") << "" << 1234.4 << false << "1234.4";
    QTest::newRow("empty sections") << ";;" << -2.5 << false << "-2.5";
    QTest::newRow("empty positive section") << ";(0)" << 3.0 << false << "3";
    QTest::newRow("not a number") << "0.00" << std::numeric_limits<double>::quiet_NaN() << false << "NAN";
}

void TFormatTest::numberPatterns() {
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(bool, us);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::FormatFloat(pattern, value, Settings(us)), expected);
}

void TFormatTest::currency_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program positive") << 1234.4 << 2 << false << "\u00A51,234.40";
    // The negative layout belongs to the settings: the program puts the minus after the currency
    // sign, US English uses brackets.
    QTest::newRow("program negative") << -1234.4 << 2 << false << "\u00A5-1,234.40";
    QTest::newRow("US negative") << -1234.4 << 2 << true << "($1,234.40)";
    QTest::newRow("no decimals") << 1234567.5 << 0 << true << "$1,234,568";
    // As with patterns, a value that rounds to zero loses its sign.
    QTest::newRow("negative rounding to zero") << -0.001 << 2 << false << "\u00A50.00";
}

void TFormatTest::currency() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, us);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::FormatCurrency(value, decimals, Settings(us)), expected);
}

// Only the first section counts, so the three decimals after the semicolon are ignored. Optional #
// places are included, giving 2 for 0.0#, and quoted text is skipped.
void TFormatTest::patternDecimals() {
    QCOMPARE(Fmt::PatternDecimals("$#,0.00;($#,0.000)"), 2);
    QCOMPARE(Fmt::PatternDecimals("$#,0;($#,0.00)"), 0);
    QCOMPARE(Fmt::PatternDecimals("0.0#"), 2);
    QCOMPARE(Fmt::PatternDecimals("'0.000'0"), 0);
}

void TFormatTest::dateTimePatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("expected");
    const QDateTime sample(QDate(1995, 3, 4), QTime(13, 30, 55));
    // Month 3 and minute 5 differ, so a misread m shows up in the result. The 45 milliseconds tell
    // z from zzz.
    const QDateTime monday(QDate(1995, 3, 6), QTime(9, 5, 7, 45));
    const QDateTime christmas(QDate(2008, 12, 23), QTime(9, 5));
    const QDateTime midnight(QDate(1995, 3, 4), QTime(0, 0));

    // The program's own formats.
    QTest::newRow("short date") << "yyyy-MM-dd" << christmas << false << "2008-12-23";
    // Letter case carries no meaning for months and minutes: MM is the month here, and mm is
    // minutes because it follows hh.
    QTest::newRow("date with time") << "yyyy-MM-dd hh:mm" << christmas << false << "2008-12-23 09:05";
    QTest::newRow("long date") << "yyyy'年'M'月'd'日'" << christmas << false << "2008年12月23日";
    QTest::newRow("long time") << "HH:mm:ss" << sample << false << "13:30:55";
    // Chinese names.
    QTest::newRow("mmm") << "mmm" << sample << false << "三月";
    QTest::newRow("mmmm") << "mmmm" << sample << false << "三月";
    // A run ends where the letter changes, so neighbouring codes need no separator: mmm gives the
    // month and dddd the weekday.
    QTest::newRow("mmmdddd") << "mmmdddd" << monday << false << "三月星期一";
    QTest::newRow("ddd") << "ddd" << monday << false << "周一";
    QTest::newRow("dddddd") << "dddddd" << sample << false << "1995年3月4日";
    QTest::newRow("ddddd") << "ddddd" << sample << false << "1995-03-04";
    QTest::newRow("yyyymmm") << "yyyymmm" << sample << false << "1995三月";
    QTest::newRow("c") << "c" << sample << false << "1995-03-04 13:30:55";
    // c leaves the time out when it is exactly midnight.
    QTest::newRow("c at midnight") << "c" << midnight << false << "1995-03-04";
    // A slash stands for the settings' date separator, here a hyphen. The US row with the same
    // pattern keeps its slashes.
    QTest::newRow("/ is the date separator") << "m/d/yy" << sample << false << "3-4-95";
    QTest::newRow("ampm texts") << "h ampm" << sample << false << "1 下午";
    QTest::newRow("t") << "t" << sample << false << "13:30";
    QTest::newRow("tt") << "tt" << sample << false << "13:30:55";
    // English samples of the offered formats.
    QTest::newRow("m/d/yy") << "m/d/yy" << sample << true << "3/4/95";
    QTest::newRow("mm/dd/yyyy") << "mm/dd/yyyy" << sample << true << "03/04/1995";
    QTest::newRow("d-mmm-yy") << "d-mmm-yy" << sample << true << "4-Mar-95";
    QTest::newRow("mmmm d, yyyy") << "mmmm d, yyyy" << sample << true << "March 4, 1995";
    QTest::newRow("dddd") << "dddd" << sample << true << "Saturday";
    // An AM/PM marker anywhere in the pattern switches the hour to the 12-hour clock, even though
    // it comes after h. So 13:30 is 1:30 PM, and midnight is 12:00 AM.
    QTest::newRow("h:nn AM/PM") << "h:nn AM/PM" << sample << true << "1:30 PM";
    QTest::newRow("h:nn:ss") << "h:nn:ss" << sample << true << "13:30:55";
    QTest::newRow("am/pm lower case") << "hh:nn am/pm" << sample << true << "01:30 pm";
    QTest::newRow("a/p") << "h a/p" << sample << true << "1 p";
    QTest::newRow("midnight on a 12-hour clock") << "h:nn AM/PM" << midnight << true << "12:00 AM";
    QTest::newRow("m after h is minutes") << "h:m" << monday << true << "9:5";
    // Text in quotes doesn't break the link between hours and minutes: mm still gives 05, not
    // month 03.
    QTest::newRow("mm after hh across literals") << "hh' h 'mm" << monday << true << "09 h 05";
    QTest::newRow("mm without h is month") << "mm" << monday << true << "03";
    QTest::newRow("n s unpadded") << "n:s" << monday << true << "5:7";
    QTest::newRow("milliseconds") << "z zzz" << monday << true << "45 045";
    QTest::newRow("two-digit year") << "yy" << christmas << true << "08";
    QTest::newRow("quoted letters") << "\"yyyy\"yyyy" << christmas << true << "yyyy2008";
    // Without a closing quote, the rest of the pattern is literal text.
    QTest::newRow("unclosed quote") << "yyyy'abc" << christmas << true << "2008abc";
    QTest::newRow("other characters") << "yyyy.mm#" << christmas << true << "2008.12#";
}

void TFormatTest::dateTimePatterns() {
    QFETCH(QString, pattern);
    QFETCH(QDateTime, value);
    QFETCH(bool, us);
    QFETCH(QString, expected);
    QCOMPARE(Fmt::FormatDateTime(pattern, value, Settings(us)), expected);
}

void TFormatTest::dateTimeEdgeCases() {
    // A time alone sits on the zero day; a date alone at midnight.
    QCOMPARE(Fmt::FormatDateTime("yyyy-mm-dd hh:nn", QDate(), QTime(8, 15)), QString("1899-12-30 08:15"));
    QCOMPARE(Fmt::FormatDateTime("hh:nn", QDate(2008, 1, 2), QTime()), QString("00:00"));
    QCOMPARE(Fmt::FormatDateTime("yyyy", QDate(5, 1, 1), QTime()), QString("0005"));

    // A settings object whose own formats refer to themselves must not recurse for ever.
    TFormatSettings looping = TFormatSettings::Program();
    // c and ddddd both lead back to the short date, so each expansion asks for two more and the
    // text could double at every level. The size check therefore limits growth as well as
    // recursion.
    looping.ShortDateFormat = "c ddddd";
    looping.LongTimeFormat = "tt";
    const QString text = Fmt::FormatDateTime("c", QDate(2008, 1, 2), QTime(1, 2, 3), looping);
    QVERIFY(text.size() < 10000);
}

void TFormatTest::maskFormatText_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("expected");
    // The offered masks with typical values (stored without literals, ";0").
    QTest::newRow("phone") << "!\\(999\\)\\ 000\\-0000;0; "
                           << "4155551212" << true << "(415) 555-1212";
    // A leading ! fills the mask from the right, so seven digits leave the three optional area
    // positions blank.
    QTest::newRow("phone without area") << "!\\(999\\)\\ 000\\-0000;0; "
                                        << "5551212" << true << "(   ) 555-1212";
    QTest::newRow("extension") << "!99999;0; "
                               << "15450" << true << "15450";
    QTest::newRow("short extension") << "!99999;0; "
                                     << "450" << true << "  450";
    QTest::newRow("social security") << "000\\-00\\-0000;0; "
                                     << "555555555" << true << "555-55-5555";
    QTest::newRow("short zip") << "00000;0; "
                               << "90504" << true << "90504";
    QTest::newRow("long zip") << "00000\\-9999;0; "
                              << "905040000" << true << "90504-0000";
    // Without the ! filling starts at the left, and the missing optional digits become blanks at
    // the end.
    QTest::newRow("long zip short value") << "00000\\-9999;0; "
                                          << "90504" << true << "90504-    ";
    QTest::newRow("date US") << "!99/99/00;0; "
                             << "062794" << true << "06/27/94";
    QTest::newRow("date program separator") << "!99/99/00;0; "
                                            << "062794" << false << "06-27-94";
    QTest::newRow("long time") << "!90:00:00\\ >LL;0; "
                               << "090515pm" << true << "09:05:15 PM";
    // Seven characters for eight positions, filled from the right: the blank falls on the optional
    // 9 at the start. The > then turns pm into PM.
    QTest::newRow("long time short hour") << "!90:00:00\\ >LL;0; "
                                          << "90515pm" << true << " 9:05:15 PM";
    QTest::newRow("short time") << "!90:00;0; "
                                << "1345" << true << "13:45";
    // The sheets' masks; stored values keep their literals.
    QTest::newRow("sheet date") << "9999-99-99"
                                << "2008-12-23" << false << "2008-12-23";
    QTest::newRow("sheet date empty") << "9999-99-99"
                                      << "" << false << "    -  -  ";
    QTest::newRow("sheet date and time") << "9999-99-99 99:99"
                                         << "2008-12-23 10:30" << false << "2008-12-23 10:30";
    // This mask expects literals in the value. Where one is missing, it is inserted and the value
    // character is kept for the next position, so 20081223 still fits.
    QTest::newRow("literals matched, then filled") << "9999-99-99"
                                                   << "20081223" << false << "2008-12-23";
    // Case conversion and other details.
    QTest::newRow("upper") << ">LLL"
                           << "abc" << false << "ABC";
    QTest::newRow("lower then upper") << "<LL>LL"
                                      << "AbCd" << false << "abCD";
    // <> ends case conversion, so only the first letter is raised.
    QTest::newRow("case off") << ">L<>L"
                              << "ab" << false << "Ab";
    // An underscore in the mask is a literal that shows as a blank, and it uses up no character of
    // the value.
    QTest::newRow("blank literal") << "00_00;0"
                                   << "1234" << false << "12 34";
    QTest::newRow("own blank character") << "0000;0;*"
                                         << "12" << false << "12**";
    // A value longer than its mask is shown whole, not cut to five characters, so no stored data
    // is hidden.
    QTest::newRow("extra characters kept") << "00000;0; "
                                           << "1234567" << false << "1234567";
    QTest::newRow("extra characters kept right-aligned") << "!000;0; "
                                                         << "12345" << false << "12345";
    QTest::newRow("escaped separator") << "00\\;00;0; "
                                       << "1234" << false << "12;34";
    QTest::newRow("no mask") << ""
                             << "as is" << false << "as is";
    // A backslash with nothing after it adds no position.
    QTest::newRow("trailing backslash") << "00\\"
                                        << "12" << false << "12";
}

void TFormatTest::maskFormatText() {
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(bool, us);
    QFETCH(QString, expected);
    QCOMPARE(TEditMask(mask, Settings(us)).FormatText(value), expected);
}

void TFormatTest::maskEmptyText() {
    // With the extra fields left out, literals are saved and the blank is a space. Length counts
    // literals too: eight digits and two hyphens make 10.
    const TEditMask date("9999-99-99");
    QCOMPARE(date.EmptyText(), QString("    -  -  "));
    QVERIFY(date.IsEmptyText("    -  -  "));
    // One filled position is enough to make the text non-empty.
    QVERIFY(!date.IsEmptyText("2008-  -  "));
    QVERIFY(date.SaveLiterals());
    QCOMPARE(date.Length(), 10);

    const TEditMask withTime("9999-99-99 99:99");
    QCOMPARE(withTime.EmptyText(), QString("    -  -     :  "));

    const TEditMask phone("!\\(999\\)\\ 000\\-0000;0;_");
    QVERIFY(phone.Reverse());
    QVERIFY(!phone.SaveLiterals());
    QCOMPARE(phone.Blank(), QChar(u'_'));
    QCOMPARE(phone.EmptyText(), QString("(___) ___-____"));
}

void TFormatTest::maskValidate_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Positions count from 0, and -1 means no error. Text that is too short reports its own
    // length, and text that is too long reports the first surplus character: 9 and 10 for the
    // ten-character date mask.
    QTest::addColumn<int>("errorPos");
    QTest::newRow("date") << "9999-99-99"
                          << "2008-12-23" << true << -1;
    // 9 accepts a blank, so an untouched date is valid. In the social security row 0 requires a
    // digit, and the blank at position 5 fails.
    QTest::newRow("date empty") << "9999-99-99"
                                << "    -  -  " << true << -1;
    QTest::newRow("letter in date") << "9999-99-99"
                                    << "20a8-12-23" << false << 2;
    QTest::newRow("wrong literal") << "9999-99-99"
                                   << "2008/12/23" << false << 4;
    QTest::newRow("too short") << "9999-99-99"
                               << "2008-12-2" << false << 9;
    QTest::newRow("too long") << "9999-99-99"
                              << "2008-12-234" << false << 10;
    QTest::newRow("required blank") << "000\\-00\\-0000;0; "
                                    << "555-5 -5555" << false << 5;
    // Lower case passes under > because case is converted on formatting and isn't a validation
    // rule.
    QTest::newRow("letters") << ">LL"
                             << "ab" << true << -1;
    QTest::newRow("digit for letter") << "L0"
                                      << "1a" << false << 0;
    QTest::newRow("sign") << "#00"
                          << "-12" << true << -1;
    // Capital A requires a letter or digit, while small a also accepts the blank at the end.
    QTest::newRow("alphanumeric") << "AAa"
                                  << "x9 " << true << -1;
    QTest::newRow("alphanumeric punctuation") << "AA"
                                              << "x." << false << 1;
    QTest::newRow("any character") << "CC"
                                   << ".," << true << -1;
    QTest::newRow("Chinese letters") << "LL"
                                     << "面积" << true << -1;
}

void TFormatTest::maskValidate() {
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, errorPos);
    // Starting at -1 lets valid rows pass whether or not Validate writes the position.
    int pos = -1;
    QCOMPARE(TEditMask(mask).Validate(text, &pos), valid);
    QCOMPARE(pos, errorPos);
}

void TFormatTest::maskTextToValue() {
    QCOMPARE(TEditMask("000\\-00\\-0000;0; ").TextToValue("555-55-5555"), QString("555555555"));
    QCOMPARE(TEditMask("9999-99-99").TextToValue("2008-12-23"), QString("2008-12-23"));
    // Literals aside, blank characters are turned into spaces in the value, so the stored text
    // doesn't depend on the mask's choice of _.
    QCOMPARE(TEditMask("0000;1;_").TextToValue("12__"), QString("12  "));
}

void TFormatTest::maskToQtInputMask_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // The digit codes swap meaning: in a Qt input mask 0 is an optional digit and 9 a required
    // one. The part after the semicolon is Qt's blank character.
    QTest::newRow("sheet date") << "9999-99-99"
                                << "0000-00-00; ";
    QTest::newRow("sheet date and time") << "9999-99-99 99:99"
                                         << "0000-00-00 00:00; ";
    // The leading ! is dropped, since in Qt it would mean switching case conversion off.
    QTest::newRow("phone") << "!\\(999\\)\\ 000\\-0000;0; "
                           << "(000) 999-9999; ";
    QTest::newRow("letters and case") << ">LL<l"
                                      << ">AA<a; ";
    // The literal A stays escaped, because a bare A would be a required letter to Qt.
    QTest::newRow("meta literal escaped") << "\\A0;1;_"
                                          << "\\A9;_";
}

void TFormatTest::maskToQtInputMask() {
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(TEditMask(mask).ToQtInputMask(), expected);
}

QTEST_GUILESS_MAIN(TFormatTest)
#include "tst_format.moc"
