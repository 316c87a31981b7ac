/*
 * Checks the texts that TqxDisplayFormat makes from a format string, a field type number and a
 * QVariant. Most slots are table-driven: a _data function fills the rows and the slot of the same
 * name runs once for each. MoneyText, NumeralText and ChineseDate are tested directly, then again
 * through Format, where the field type decides whether a conversion, pattern or mask applies. The
 * lists from DisplayFormats are split into caption and format, and each format is run with US or
 * program settings. The last test replaces the process-wide display format and resets it with
 * nullptr.
 */
#include "printing/qxDisplayFormat.h"

#include <QtTest>

// Display formats of template placeholders: the Chinese conversions, every data type
// of Format, and every offered format producing its sample caption.
class TDisplayFormatTest : public QObject {
    Q_OBJECT

private slots:
    void moneyText_data();
    void moneyText();
    void numeralText_data();
    void numeralText();
    void chineseDate_data();
    void chineseDate();
    void format_data();
    void format();
    void nullsAndOtherTypes();
    void offeredLists();
    void offeredEntries_data();
    void offeredEntries();
    void registeredClass();
};

// Amounts are read in groups of four digits, followed by jiao and fen. 1234.5 gives 1234 yuan
// (壹仟贰佰叁拾肆元) and 5 jiao (伍角). 整 closes an amount only when there are no jiao or fen, as in 100.
void TDisplayFormatTest::moneyText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234.5") << 1234.5 << "壹仟贰佰叁拾肆元伍角";
    QTest::newRow("100") << 100.0 << "壹佰元整";
    // 零 stands for the empty jiao place between yuan and fen.
    QTest::newRow("1000.01") << 1000.01 << "壹仟元零壹分";
    // Below one yuan the 元 part is dropped altogether, not written as zero yuan.
    QTest::newRow("0.5") << 0.5 << "伍角";
    QTest::newRow("0.05") << 0.05 << "伍分";
    // A run of zeros is read as a single 零: after 壹万 the group 0005 becomes 零伍.
    QTest::newRow("10005") << 10005.0 << "壹万零伍元整";
    QTest::newRow("-3.2") << -3.2 << "负叁元贰角";
    // A zero amount is left blank, unlike in NumeralText, which writes 零.
    QTest::newRow("zero") << 0.0 << "";
    QTest::newRow("1234") << 1234.0 << "壹仟贰佰叁拾肆元整";
    QTest::newRow("1010") << 1010.0 << "壹仟零壹拾元整";
    QTest::newRow("10000") << 10000.0 << "壹万元整";
    QTest::newRow("120000") << 120000.0 << "壹拾贰万元整";
    // The yuan part ends in zero, so 零 comes before the jiao; 1234.5 above ends in 4 and needs
    // none.
    QTest::newRow("1000000.5") << 1000000.5 << "壹佰万元零伍角";
    QTest::newRow("1000000000") << 1000000000.0 << "壹拾亿元整";
    // An all-zero wan group names no wan.
    QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
    QTest::newRow("100000005") << 100000005.0 << "壹亿零伍元整";
    QTest::newRow("100000000.5") << 100000000.5 << "壹亿元零伍角";
    // The wan group is 0005 here: its leading zeros give one 零 after 亿, and the empty last group
    // adds nothing.
    QTest::newRow("100050000") << 100050000.0 << "壹亿零伍万元整";
    QTest::newRow("230000000000") << 230000000000.0 << "贰仟叁佰亿元整";
    // Twelve digits of yuan are the most that can be spelled out; the next row, with thirteen,
    // falls back to plain digits.
    QTest::newRow("largest") << 999999999999.99 << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    QTest::newRow("outside the unit table") << 1e12 << "1000000000000";
    // As a double, 2.675 lies slightly below its decimal value, so rounding the binary number
    // would give 2.67. The expected 捌分 requires rounding the decimal form.
    QTest::newRow("decimal rounding") << 2.675 << "贰元陆角捌分";
    QTest::newRow("less than a fen") << 0.001 << "";
    // The sign is judged after rounding: an amount that rounds to nothing must not leave a lone 负.
    QTest::newRow("negative less than a fen") << -0.004 << "";
    QTest::newRow("negative large") << -100000000.0 << "负壹亿元整";
}

void TDisplayFormatTest::moneyText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(TqxDisplayFormat::MoneyText(value), expected);
}

// Same digits and groups as money, but without units of currency: zero is written out, and
// decimals follow 点 one by one, so 12.34 ends in 点叁肆.
void TDisplayFormatTest::numeralText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234") << 1234.0 << "壹仟贰佰叁拾肆";
    QTest::newRow("1001") << 1001.0 << "壹仟零壹";
    QTest::newRow("10000") << 10000.0 << "壹万";
    QTest::newRow("1010") << 1010.0 << "壹仟零壹拾";
    QTest::newRow("120000") << 120000.0 << "壹拾贰万";
    QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾";
    QTest::newRow("12.34") << 12.34 << "壹拾贰点叁肆";
    QTest::newRow("0.5") << 0.5 << "零点伍";
    QTest::newRow("-7") << -7.0 << "负柒";
    QTest::newRow("-0.5") << -0.5 << "负零点伍";
    QTest::newRow("zero") << 0.0 << "零";
    QTest::newRow("10") << 10.0 << "壹拾";
    // An all-zero wan group names no wan.
    QTest::newRow("100000000") << 100000000.0 << "壹亿";
    QTest::newRow("100000001") << 100000001.0 << "壹亿零壹";
    // 5000 fills its own group, yet 零 is still needed because the whole wan group before it is
    // empty.
    QTest::newRow("100005000") << 100005000.0 << "壹亿零伍仟";
    QTest::newRow("100010000") << 100010000.0 << "壹亿零壹万";
    // There is no unit above 亿, so the count of 亿 is itself read with 万: 10^12 is 10000 times
    // 10^8, giving 壹万亿.
    QTest::newRow("10^12") << 1e12 << "壹万亿";
    // The count of 亿 is 1000000, read as 壹佰万. The final 1 survives because a double holds whole
    // numbers exactly up to 2^53, about 9 × 10^15.
    QTest::newRow("10^14+1") << 1e14 + 1 << "壹佰万亿零壹";
    QTest::newRow("largest") << 999999999999999.0
                             << "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖";
    // Sixteen digits are beyond the conversion, and the number comes back in general form with an
    // exponent.
    QTest::newRow("10^15 plain") << 1e15 << "1E15";
    // 1.5e-7 is 0.00000015: six zeros, then 1 and 5. Small values must be expanded and not read
    // from their exponent form.
    QTest::newRow("tiny fraction") << 1.5e-7 << "零点零零零零零零壹伍";
}

void TDisplayFormatTest::numeralText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(TqxDisplayFormat::NumeralText(value), expected);
}

// The year is read digit by digit with ○ for zero, while month and day are read as numbers: 23 is
// 二十三, and 10 is 十 without a leading 一. These are the everyday digits, not the money digits.
void TDisplayFormatTest::chineseDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2008-12-23") << QDate(2008, 12, 23) << "二○○八年十二月二十三日";
    QTest::newRow("1999-03-04") << QDate(1999, 3, 4) << "一九九九年三月四日";
    QTest::newRow("tens") << QDate(2010, 10, 10) << "二○一○年十月十日";
    QTest::newRow("eleven and twenty") << QDate(2020, 11, 20) << "二○二○年十一月二十日";
    QTest::newRow("thirty") << QDate(2001, 1, 30) << "二○○一年一月三十日";
    QTest::newRow("thirty-one") << QDate(2001, 1, 31) << "二○○一年一月三十一日";
    QTest::newRow("nineteen") << QDate(2001, 2, 19) << "二○○一年二月十九日";
}

void TDisplayFormatTest::chineseDate() {
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(TqxDisplayFormat::ChineseDate(date), expected);
}

// The field type picks the branch, not the type held by the QVariant. That is why rows also pass
// numbers and dates as text, booleans as integers, and a date as a day number.
void TDisplayFormatTest::format_data() {
    QTest::addColumn<QString>("displayFormat");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    using namespace QxFieldType;
    // An afternoon hour, so that 12-hour and 24-hour forms give different texts.
    const QDateTime sample(QDate(1995, 3, 4), QTime(13, 30, 55));

    // Texts.
    QTest::newRow("text plain") << "" << String << QVariant("面积") << "面积";
    QTest::newRow("text %s") << "共%s平方米" << String << QVariant("12") << "共12平方米";
    QTest::newRow("memo %s twice") << "%s/%s" << Memo << QVariant("a") << "a/a";
    // Each 9 takes one character of the value and the hyphens are inserted, so 20081223 becomes
    // 2008-12-23.
    QTest::newRow("wide string mask") << "9999-99-99" << WideString << QVariant("20081223") << "2008-12-23";
    // On a text field the name of the money conversion has no special meaning: its characters are
    // literals, and the value left over follows them.
    QTest::newRow("money format on text is a mask")
        << "人民币大写" << String << QVariant("12") << "人民币大写12";
    // Numbers.
    QTest::newRow("money text") << "人民币大写" << Float << QVariant(1234.5) << "壹仟贰佰叁拾肆元伍角";
    QTest::newRow("money text integer") << "人民币大写" << Integer << QVariant(100) << "壹佰元整";
    // The blank for a zero amount has to come through Format as well.
    QTest::newRow("money text of 0") << "人民币大写" << BCD << QVariant(0) << "";
    QTest::newRow("money text 10^8") << "人民币大写" << Currency << QVariant(100000000) << "壹亿元整";
    QTest::newRow("numeral text") << "数值大写" << Float << QVariant(1001) << "壹仟零壹";
    QTest::newRow("numeral text 10^8") << "数值大写" << Integer << QVariant(100000000) << "壹亿";
    QTest::newRow("number pattern") << "#,0.00" << Float << QVariant(1234.4) << "1,234.40";
    // "$" writes amounts by the system's currency rules: a negative amount in the
    // program's own form, whatever the pattern's negative section says.
    QTest::newRow("currency pattern negative")
        << "$#,0.00;($#,0.00)" << Float << QVariant(-1234.4) << "\u00A5-1,234.40";
    QTest::newRow("currency pattern minus section")
        << "$#,0.00;-$#,0.00" << Float << QVariant(-1234.4) << "\u00A5-1,234.40";
    QTest::newRow("currency pattern positive")
        << "$#,0.00;($#,0.00)" << Float << QVariant(1234.4) << "\u00A51,234.40";
    QTest::newRow("currency pattern no decimals")
        << "$#,0;($#,0)" << Integer << QVariant(-1234) << "\u00A5-1,234";
    QTest::newRow("general form") << "" << Float << QVariant(1234.4) << "1234.4";
    QTest::newRow("general form integer") << "" << Integer << QVariant(42) << "42";
    // With an empty format the type alone matters: Currency gets the sign, grouping and two
    // decimals, whereas Float above shows 1234.4 as it is.
    QTest::newRow("currency type") << "" << Currency << QVariant(1234.4) << "\u00A51,234.40";
    QTest::newRow("currency type negative") << "" << Currency << QVariant(-5) << "\u00A5-5.00";
    QTest::newRow("number stored as text") << "0.00" << Float << QVariant("12.5") << "12.50";
    // A value that cannot be read as a number is shown unchanged, so that odd stored data stays
    // visible. Booleans and dates follow the same rule below.
    QTest::newRow("not a number") << "0.00" << Float << QVariant("n/a") << "n/a";
    // Booleans.
    QTest::newRow("Yes;No true") << "Yes;No" << Boolean << QVariant(true) << "Yes";
    QTest::newRow("Yes;No false") << "Yes;No" << Boolean << QVariant(false) << "No";
    // The text before the first ';' is for true and the rest is for false. Either may be empty,
    // and without a ';' false gives an empty text.
    QTest::newRow(";Not OK true") << ";Not OK" << Boolean << QVariant(true) << "";
    QTest::newRow(";Not OK false") << ";Not OK" << Boolean << QVariant(false) << "Not OK";
    QTest::newRow("OK without ; false") << "OK" << Boolean << QVariant(false) << "";
    QTest::newRow("OK without ; true") << "OK" << Boolean << QVariant(true) << "OK";
    QTest::newRow("only first ; splits") << "a;b;c" << Boolean << QVariant(false) << "b;c";
    QTest::newRow("boolean without format") << "" << Boolean << QVariant(true) << "True";
    QTest::newRow("boolean stored as 1") << "Yes;No" << Boolean << QVariant(1) << "Yes";
    QTest::newRow("boolean stored as 0") << "Yes;No" << Boolean << QVariant(qlonglong(0)) << "No";
    QTest::newRow("not a boolean") << "Yes;No" << Boolean << QVariant("maybe") << "maybe";
    // Dates and times.
    QTest::newRow("date default") << "" << Date << QVariant(QDate(2008, 12, 23)) << "2008-12-23";
    QTest::newRow("date pattern") << "yyyy-MM-dd" << Date << QVariant(QDate(2008, 12, 23)) << "2008-12-23";
    // pdddd as a whole asks for the Chinese date, for dates and date-times alike; the time of day
    // is dropped.
    QTest::newRow("date pdddd") << "pdddd" << Date << QVariant(QDate(2008, 12, 23))
                                << "二○○八年十二月二十三日";
    QTest::newRow("date-time pdddd") << "pdddd" << DateTime << QVariant(sample) << "一九九五年三月四日";
    // On a time field p is a literal and dddd is the weekday name. A bare time falls on day 0 of
    // the day count, 1899-12-30, which was a Saturday.
    QTest::newRow("time pdddd is a pattern") << "pdddd" << Time << QVariant(QTime(13, 30)) << "p星期六";
    QTest::newRow("time default") << "" << Time << QVariant(QTime(13, 30, 55)) << "13:30:55";
    QTest::newRow("date-time default") << "" << DateTime << QVariant(sample) << "1995-03-04 13:30:55";
    // The default date-time form leaves out the time when it is exactly midnight.
    QTest::newRow("date-time default midnight")
        << "" << DateTime << QVariant(QDateTime(QDate(1995, 3, 4), QTime(0, 0))) << "1995-03-04";
    // mm means minutes here because it follows hh; in the dd/mm row below, with no hour before it,
    // it means the month.
    QTest::newRow("date-time with minutes")
        << "yyyy-MM-dd hh:mm" << DateTime << QVariant(sample) << "1995-03-04 13:30";
    QTest::newRow("stored date-time text")
        << "yyyy-MM-dd hh:mm" << DateTime << QVariant("2008-12-23 10:30:00") << "2008-12-23 10:30";
    // '/' in a pattern stands for the date separator of the settings, which is '-' in the
    // program's own.
    QTest::newRow("stored ISO text") << "dd/mm" << DateTime << QVariant("2008-12-23T10:30:00") << "23-12";
    QTest::newRow("stored date text")
        << "pdddd" << Date << QVariant("2008-12-23") << "二○○八年十二月二十三日";
    // Days are counted from 1899-12-30: 39805 is 2008-12-23, and the fraction 0.4375 × 24 is 10.5
    // hours, or 10:30.
    QTest::newRow("day number") << "yyyy-mm-dd hh:nn" << DateTime << QVariant(39805.4375)
                                << "2008-12-23 10:30";
    QTest::newRow("unreadable date") << "yyyy" << Date << QVariant("soon") << "soon";
}

void TDisplayFormatTest::format() {
    QFETCH(QString, displayFormat);
    QFETCH(int, dataType);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(TqxDisplayFormat().Format(displayFormat, dataType, value), expected);
}

// Null must give an empty text under every pairing of the listed types and formats, even for
// formats with literal text or a text for false.
void TDisplayFormatTest::nullsAndOtherTypes() {
    const TqxDisplayFormat display;
    const QList<int> types = {1, 3, 5, 6, 7, 8, 9, 10, 11, 16, 24};
    const QStringList formats = {"", "%s", "人民币大写", "数值大写", "pdddd", "Yes;No", "0.00", "yyyy"};
    for (int type : types) {
        for (const QString& format : formats) {
            QCOMPARE(display.Format(format, type, QVariant()), QString());
            // A QVariant can be null yet carry a type, which differs from the invalid QVariant()
            // above; both count as no value.
            QCOMPARE(display.Format(format, type, QVariant(QMetaType::fromType<double>())), QString());
        }
    }
    // Small integers, words, auto-increment and blobs are not formatted at all.
    for (int type : {2, 4, 12, 14, 15, 0, 99})
        QCOMPARE(display.Format("", type, QVariant(5)), QString());
}

void TDisplayFormatTest::offeredLists() {
    const TqxDisplayFormat display;
    // Starts with a leftover entry, so the counts hold only if DisplayFormats replaces the list's
    // content instead of adding to it.
    QStringList list = {"stale"};
    auto count = [&](int type) {
        display.DisplayFormats(type, list);
        return list.size();
    };
    QCOMPARE(count(1), 8);
    QCOMPARE(count(24), 8);
    QCOMPARE(count(3), 11);
    QCOMPARE(count(6), 11);
    QCOMPARE(count(8), 11);
    QCOMPARE(count(5), 8);
    QCOMPARE(count(9), 15);
    QCOMPARE(count(10), 4);
    QCOMPARE(count(11), 17);
    // A type with nothing to offer must still empty the list, which holds the 17 entries of the
    // previous call at this point.
    QCOMPARE(count(7), 0);
    QCOMPARE(count(16), 0);
    QCOMPARE(count(2), 0);

    // Entries are caption, character 1, format.
    display.DisplayFormats(9, list);
    QCOMPARE(list.at(0), QString("3/4/95") + QChar(1) + "m/d/yy");
    QCOMPARE(list.at(10), list.at(11)); // 三月星期一 is offered twice
    QStringList dateTime;
    display.DisplayFormats(11, dateTime);
    // The date-time list is two entries of its own followed by the whole date list, hence 17 = 2 +
    // 15. The rows of offeredEntries_data rely on this offset.
    QCOMPARE(dateTime.mid(2), list);
    QCOMPARE(dateTime.at(0), QString("3/4/95 1:30:55 PM") + QChar(1) + "m/d/yy h:nn:ss AM/PM");
}

// Each row names an offered entry by its type and position, so reordering a list breaks these
// rows. The us column picks the settings, and isCaption says whether the result must also equal
// the caption shown to the user.
void TDisplayFormatTest::offeredEntries_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isCaption");
    using namespace QxFieldType;

    // Masks: the captions name the mask; these are typical values.
    QTest::newRow("Phone") << String << 0 << QVariant("4155551212") << true << "(415) 555-1212" << false;
    QTest::newRow("Extension") << String << 1 << QVariant("15450") << true << "15450" << false;
    QTest::newRow("Social Security") << String << 2 << QVariant("555555555") << true << "555-55-5555"
                                     << false;
    QTest::newRow("Short Zip Code") << String << 3 << QVariant("90504") << true << "90504" << false;
    QTest::newRow("Long Zip Code") << WideString << 4 << QVariant("905040000") << true << "90504-0000"
                                   << false;
    QTest::newRow("Date") << String << 5 << QVariant("062794") << true << "06/27/94" << false;
    QTest::newRow("Long Time") << String << 6 << QVariant("090515pm") << true << "09:05:15 PM" << false;
    QTest::newRow("Short Time") << String << 7 << QVariant("1345") << true << "13:45" << false;

    // Numbers with the sample value -1234.4 of the captions; "$" captions are in dollars.
    const QVariant sample(-1234.4);
    // The three numeric types offer the same eleven entries. The type number is added to each row
    // name to keep the names distinct.
    for (int type : {Integer, Float, BCD}) {
        const QByteArray t = QByteArray::number(type);
        QTest::newRow("-1,234 type " + t) << type << 0 << sample << false << "-1,234" << true;
        QTest::newRow("-1,234.40 type " + t) << type << 1 << sample << false << "-1,234.40" << true;
        QTest::newRow("(1,234.40) type " + t) << type << 2 << sample << false << "(1,234.40)" << true;
        // Needs US settings because '$' in a pattern is replaced by the currency sign of the
        // settings, which is ¥ in the program's own.
        QTest::newRow("($1,234.40) type " + t) << type << 3 << sample << true << "($1,234.40)" << true;
        // Amounts follow the settings' negative form; in the captions' English settings
        // that is the parenthesis.
        QTest::newRow("-$1,234.40 type " + t) << type << 4 << sample << true << "($1,234.40)" << false;
        QTest::newRow("-$1,234 type " + t) << type << 5 << sample << true << "($1,234)" << false;
        QTest::newRow("($1,234) type " + t) << type << 6 << sample << true << "($1,234)" << true;
        // "0 %" has no decimal places: the caption shows the sample value, not its rounding.
        QTest::newRow("0 % type " + t) << type << 7 << sample << false << "-1234 %" << false;
        QTest::newRow("-1234.40 % type " + t) << type << 8 << sample << false << "-1234.40 %" << true;
        // The captions of the two conversions are written with 一; the conversions use
        // the money digits (壹) throughout, as their own examples do.
        QTest::newRow("money type " + t)
            << type << 9 << QVariant(1234) << false << "壹仟贰佰叁拾肆元整" << false;
        QTest::newRow("numeral type " + t)
            << type << 10 << QVariant(1234) << false << "壹仟贰佰叁拾肆" << false;
    }

    // Booleans: the captions are the texts for true.
    const QStringList booleanCaptions = {"Yes", "Y", "True", "T", "OK", "Done", "", ""};
    // The last two entries have empty captions, and true gives an empty text for them.
    for (int i = 0; i < booleanCaptions.size(); ++i)
        QTest::newRow(qPrintable("boolean " + QString::number(i)))
            << Boolean << i << QVariant(true) << false << booleanCaptions.at(i) << true;

    // Dates: 1995-03-04 13:30:55; 三月星期一 needs a Monday of March, pdddd 1999-03-04.
    const QDateTime when(QDate(1995, 3, 4), QTime(13, 30, 55));
    // 1995-03-06 was a Monday, while the sample date, 1995-03-04, was a Saturday.
    const QDateTime monday(QDate(1995, 3, 6), QTime(13, 30, 55));
    const QDateTime pdddd(QDate(1999, 3, 4), QTime(13, 30, 55));
    struct TDateRow {
        const char* Expected;
        QDateTime Value;
        bool Us;
        bool IsCaption;
    };
    // The order has to match the offered date list, since the position in this table is used as
    // the entry's index.
    const QList<TDateRow> dateRows = {
        {"3/4/95", when, true, true},
        {"03/04/95", when, true, true},
        {"03/04/1995", when, true, true},
        {"4-Mar-95", when, true, true},
        {"04-Mar-95", when, true, true},
        {"March 4, 1995", when, true, true},
        {"3/4", when, true, true},
        {"Mar-95", when, true, true},
        {"March-95", when, true, true},
        {"三月", when, false, true},
        {"三月星期一", monday, false, true},
        {"三月星期一", monday, false, true},
        {"1995年3月4日", when, false, true},
        // "yyyymmm" writes the month name after the year; the caption 1995年3月 does not
        // follow from the pattern with the month names that give 三月 for "mmm".
        {"1995三月", when, false, false},
        {"一九九九年三月四日", pdddd, false, true},
    };
    // Each row is tested twice: as a date under index i, and as a date-time under i + 2, behind
    // the two entries that only date-times have. The first date row is therefore also date-time
    // entry 2.
    for (int i = 0; i < dateRows.size(); ++i) {
        const TDateRow& row = dateRows.at(i);
        // The index in the name keeps the two 三月星期一 rows apart.
        QTest::newRow(qPrintable(QString("date %1 %2").arg(i).arg(row.Expected)))
            << Date << i << QVariant(row.Value.date()) << row.Us << QString(row.Expected) << row.IsCaption;
        QTest::newRow(qPrintable(QString("date-time %1 %2").arg(i + 2).arg(row.Expected)))
            << DateTime << i + 2 << QVariant(row.Value) << row.Us << QString(row.Expected) << row.IsCaption;
    }
    QTest::newRow("date-time 0") << DateTime << 0 << QVariant(when) << true << "3/4/95 1:30:55 PM" << true;
    QTest::newRow("date-time 1") << DateTime << 1 << QVariant(when) << true << "3/4/95 13:30:55" << true;

    const QVariant time(QTime(13, 30, 55));
    QTest::newRow("1:30 PM") << Time << 0 << time << true << "1:30 PM" << true;
    QTest::newRow("13:30") << Time << 1 << time << false << "13:30" << true;
    QTest::newRow("1:30:55 PM") << Time << 2 << time << true << "1:30:55 PM" << true;
    QTest::newRow("13:30:55") << Time << 3 << time << false << "13:30:55" << true;
}

// Takes the format from the offered list itself instead of repeating it in the table, so the test
// covers exactly what a user can choose.
void TDisplayFormatTest::offeredEntries() {
    QFETCH(int, dataType);
    QFETCH(int, index);
    QFETCH(QVariant, value);
    QFETCH(bool, us);
    QFETCH(QString, expected);
    QFETCH(bool, isCaption);
    const TqxDisplayFormat display;
    QStringList list;
    display.DisplayFormats(dataType, list);
    // Guards the at() call below, which must not be given an index past the end.
    QVERIFY(index < list.size());
    const QStringList parts = list.at(index).split(TqxDisplayFormat::EntrySeparator);
    QCOMPARE(parts.size(), 2);
    const QString& caption = parts.at(0);
    const QString& format = parts.at(1);
    const TFormatSettings& settings = us ? TFormatSettings::EnglishUS() : TFormatSettings::Program();
    // FormatWith takes the settings as an argument, so captions written in English can be checked
    // without changing the program's own settings.
    QCOMPARE(display.FormatWith(format, dataType, value, settings), expected);
    if (isCaption)
        QCOMPARE(expected, caption);
}

// A registered subclass takes over what DisplayFormatClass() returns, and registering nullptr
// brings the built-in behaviour back. The same call is made before, during and after to show both
// changes.
void TDisplayFormatTest::registeredClass() {
    class TUpperFormat : public TqxDisplayFormat {
    public:
        QString Format(const QString& displayFormat, int dataType, const QVariant& value) const override {
            return TqxDisplayFormat::Format(displayFormat, dataType, value).toUpper();
        }
    };
    QCOMPARE(DisplayFormatClass().Format("", QxFieldType::String, QVariant("abc")), QString("abc"));
    // The registration is made by address, so this object has to live until it is replaced; the
    // nullptr call below comes before it goes out of scope.
    const TUpperFormat upper;
    RegisterDisplayFormatClass(&upper);
    QCOMPARE(DisplayFormatClass().Format("", QxFieldType::String, QVariant("abc")), QString("ABC"));
    RegisterDisplayFormatClass(nullptr);
    QCOMPARE(DisplayFormatClass().Format("", QxFieldType::String, QVariant("abc")), QString("abc"));
}

QTEST_GUILESS_MAIN(TDisplayFormatTest)
#include "tst_display_format.moc"
