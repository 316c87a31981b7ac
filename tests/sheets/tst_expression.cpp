/*
 * Drives TExprEvaluator through its two steps and through the call that joins them.
 * PrepareExpression turns the text into a postfix string and reports a position, EvaluatePostfix
 * computes the value from that string, and Evaluate does both. Slots ending in _data fill a table,
 * and Qt Test runs the slot of the same name once for each row. An evaluator keeps the error of
 * its latest call, so the tests create their own evaluators and check that text both after failure
 * and after success.
 */
#include "sheets/fields/utExpression.h"

#include <QtTest>

#include <cmath>

// The evaluator of numeric calculation fields: values, postfix order, the error texts
// and positions of every step, and the limits.
class TExpressionTest : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void postfix_data();
    void postfix();
    void prepareErrors_data();
    void prepareErrors();
    void evaluationErrors_data();
    void evaluationErrors();
    void lengthLimit();
    void stackLimit();
    void errorClearedAfterSuccess();
    void evaluatorsAreIndependent();
};

void TExpressionTest::values_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("precedence") << "2+3*4" << 14.0;
    QTest::newRow("parentheses") << "(2+3)*4" << 20.0;
    // Grouping decides the result here: (8/4)/2 is 1, while 8/(4/2) would be 4.
    QTest::newRow("division left to right") << "8/4/2" << 1.0;
    QTest::newRow("subtraction left to right") << "2-3-4" << -5.0;
    QTest::newRow("leading sign") << "-5+2" << -3.0;
    QTest::newRow("sign after operator") << "3*-2" << -6.0;
    QTest::newRow("plus sign") << "+5" << 5.0;
    // A point may follow a sign directly, although ".5" without a sign is refused in
    // prepareErrors_data.
    QTest::newRow("sign and point") << "-.5" << -0.5;
    QTest::newRow("decimals") << "1.25*4" << 5.0;
    QTest::newRow("trailing point") << "5.+1" << 6.0;
    QTest::newRow("nested") << "((1+2)*(3+4))/7" << 3.0;
    QTest::newRow("sign inside parentheses") << "2*(-3+1)" << -4.0;
    // The second minus belongs to the number, so this is 5 - (-3).
    QTest::newRow("minus then signed number") << "5--3" << 8.0;
    QTest::newRow("power") << "2^10" << 1024.0;
    // Taken as 3*(2^2); multiplying first would give 36.
    QTest::newRow("power binds tighter than *") << "3*2^2" << 12.0;
    // Computed as (2^3)^2 = 64. The usual mathematical convention groups to the right and would
    // give 2^9 = 512, so this row pins the order.
    QTest::newRow("power groups to the left") << "2^3^2" << 64.0;
    QTest::newRow("power with fraction") << "9^0.5" << 3.0;
    QTest::newRow("single number") << "42" << 42.0;
    QTest::newRow("value with replaced references") << "1234.5*0.01+0" << 12.345;
}

void TExpressionTest::values() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    TExprEvaluator evaluator;
    double value = 0;
    QVERIFY2(evaluator.Evaluate(text, value), qPrintable(evaluator.ExprError()));
    // QCOMPARE compares doubles with a small relative tolerance, so results such as 12.345 need
    // not match to the last bit.
    QCOMPARE(value, expected);
    QVERIFY(evaluator.ExprError().isEmpty());
}

void TExpressionTest::postfix_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Every token is followed by a space, the last one included. The + waits while the stronger *
    // is written first, so 3 and 4 are multiplied before 2 is added.
    QTest::newRow("precedence") << "2+3*4"
                                << "2 3 4 * + ";
    QTest::newRow("parentheses") << "(2+3)*4"
                                 << "2 3 + 4 * ";
    QTest::newRow("left associative") << "8/4/2"
                                      << "8 4 / 2 / ";
    // A sign is kept inside its number, so the postfix string needs no separate operator for
    // negation.
    QTest::newRow("signed numbers") << "-5+2*-3"
                                    << "-5 2 -3 * + ";
    // Preparation accepts names; they fail later, when a value is needed for them, as
    // evaluationErrors_data shows.
    QTest::newRow("identifier passes through") << "a_1+2"
                                               << "a_1 2 + ";
    QTest::newRow("power") << "1+2^3*4"
                           << "1 2 3 ^ 4 * + ";
}

void TExpressionTest::postfix() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TExprEvaluator evaluator;
    QString postfix;
    // Starts at a value other than the expected 0, which proves that success writes the position
    // too.
    int position = -1;
    QVERIFY2(evaluator.PrepareExpression(text, postfix, position), qPrintable(evaluator.ExprError()));
    QCOMPARE(postfix, expected);
    QCOMPARE(position, 0);
    QVERIFY(evaluator.ExprError().isEmpty());
}

void TExpressionTest::prepareErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("position");
    // Shared by empty input, characters that are not allowed and text that is too long. The
    // messages are compared letter by letter, so their spelling is part of the expected behaviour.
    const QString spell = "Spell Check Error! press DEL please!";
    QTest::newRow("empty") << "" << spell << 0;
    QTest::newRow("blank") << "2 + 3" << spell << 1;
    QTest::newRow("comma") << "1,5" << spell << 1;
    QTest::newRow("other punctuation") << "2+3%" << spell << 3;
    QTest::newRow("control character") << "2\t+3" << spell << 1;
    // Positions count characters from 0, so the first Chinese character after "12+" is at 3.
    QTest::newRow("Chinese character") << "12+面积" << spell << 3;
    QTest::newRow("brackets") << "[2]" << spell << 0;

    QTest::newRow("( after operand") << "2(3)"
                                     << "Syntax Error In Operator (" << 1;
    QTest::newRow(") first") << ")2"
                             << "Syntax Error In Operator )" << 0;
    QTest::newRow("empty parentheses") << "()"
                                       << "Syntax Error In Operator )" << 1;
    QTest::newRow("* first") << "*2"
                             << "Syntax Error In Operator *" << 0;
    // When *, / or ^ follows an operator or an opening parenthesis, the position is that of the
    // character before it: the * is at 2, but 1 is expected. The next two rows follow the same
    // pattern with 0 and 2.
    QTest::newRow("* after operator") << "2+*3"
                                      << "Syntax Error In Operator *" << 1;
    QTest::newRow("/ after (") << "(/3)"
                               << "Syntax Error In Operator /" << 0;
    QTest::newRow("^ after operator") << "12-^3"
                                      << "Syntax Error In Operator ^" << 2;
    QTest::newRow("lone minus") << "2*-"
                                << "Syntax Error In Operator -" << 2;
    QTest::newRow("lone plus before (") << "+(2)"
                                        << "Syntax Error In Operator +" << 0;
    QTest::newRow("sign and point only") << "1+-."
                                         << "Syntax Error In Operator -" << 2;
    QTest::newRow("digit after )") << "(2)3"
                                   << "Syntax Error In Digiat" << 3;
    QTest::newRow("letter after number") << "2a"
                                         << "Syntax Error In Symbol" << 1;
    QTest::newRow("letter after )") << "(1)x"
                                    << "Syntax Error In Symbol" << 3;
    QTest::newRow("leading point") << ".5"
                                   << "Syntax Error" << 0;
    QTest::newRow("second point") << "1.2.3"
                                  << "Syntax Error" << 3;
    // The position is that of the parenthesis left open, here 0 and in the next row 4.
    QTest::newRow("open parenthesis") << "(2+3"
                                      << "Syntax Error with '(' Or ')'" << 0;
    QTest::newRow("open parenthesis last") << "(1)+(2"
                                           << "Syntax Error with '(' Or ')'" << 4;
    // Points at the operator that lacks its right side, which is the last character.
    QTest::newRow("trailing operator") << "2+"
                                       << "Syntax Error with Operators" << 1;
    QTest::newRow("trailing power") << "2*3^"
                                    << "Syntax Error with Operators" << 3;

    // In this row and the next the position equals the length of the text, 2 and 6, rather than
    // the place of the parenthesis.
    QTest::newRow("unmatched )") << "2)"
                                 << "Syntax Error!()" << 2;
    QTest::newRow("unmatched ( before closed pair") << "((2)+3"
                                                    << "Syntax Error!()" << 6;
    QTest::newRow("operator after unmatched )") << "2))+3"
                                                << "Syntax error In ()" << 2;
}

void TExpressionTest::prepareErrors() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, position);
    TExprEvaluator evaluator;
    // Both outputs start with values that no row expects, so the checks prove that a failed call
    // clears the postfix string and writes the position.
    QString postfix = "stale";
    int pos = -7;
    QVERIFY(!evaluator.PrepareExpression(text, postfix, pos));
    QCOMPARE(evaluator.ExprError(), error);
    QCOMPARE(pos, position);
    QCOMPARE(evaluator.ExprPos(), position);
    QVERIFY(postfix.isEmpty());
    double value = 0;
    // The joined call has to stop at the preparation error and keep its text, not replace it with
    // one from the evaluation.
    QVERIFY(!evaluator.Evaluate(text, value));
    QCOMPARE(evaluator.ExprError(), error);
}

void TExpressionTest::evaluationErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("division by zero") << "3/0"
                                      << "Float OverFlow";
    // The divisor becomes zero only during evaluation, so the check cannot be made on the text.
    QTest::newRow("division by computed zero") << "1/(2-2)"
                                               << "Float OverFlow";
    // This equals 1/0. The next two rows have no real result and one beyond the range of a double,
    // about 1.8e308; all of them report the same text as a division by zero.
    QTest::newRow("zero to a negative power") << "0^-1"
                                              << "Float OverFlow";
    QTest::newRow("root of a negative number") << "(-8)^0.5"
                                               << "Float OverFlow";
    QTest::newRow("power overflow") << "10^400"
                                    << "Float OverFlow";
    QTest::newRow("identifier") << "x"
                                << "Identifier without value: x";
    QTest::newRow("identifier in a sum") << "2+Area_1"
                                         << "Identifier without value: Area_1";
}

void TExpressionTest::evaluationErrors() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    TExprEvaluator evaluator;
    QString postfix;
    int position = -1;
    // Each of these texts is well formed, so preparation must succeed and the failure must come
    // from the second step.
    QVERIFY(evaluator.PrepareExpression(text, postfix, position));
    double value = 12345;
    QVERIFY(!evaluator.EvaluatePostfix(postfix, value));
    QCOMPARE(evaluator.ExprError(), error);
    QCOMPARE(value, 12345.0); // nothing written on failure
}

void TExpressionTest::lengthLimit() {
    TExprEvaluator evaluator;
    // "1+1+...+1" of exactly 299 characters, then 301.
    QString text = "1";
    // Each round adds two characters, so the length stays odd and skips 300. At 299 there are 149
    // additions and therefore 150 ones, which is the expected sum.
    while (text.size() < 299)
        text += "+1";
    QCOMPARE(text.size(), 299);
    double value = 0;
    QVERIFY2(evaluator.Evaluate(text, value), qPrintable(evaluator.ExprError()));
    QCOMPARE(value, 150.0);

    // Exactly 300 characters are still accepted. The value is just below 1e300 and fits into a
    // double, so a failure here could come only from the length.
    const QString exact = QString(300, u'9');
    QVERIFY(evaluator.Evaluate(exact, value));
    QVERIFY(std::isfinite(value) && value > 9e299);

    const QString tooLong = QString(301, u'1');
    QString postfix;
    int position = 0;
    QVERIFY(!evaluator.PrepareExpression(tooLong, postfix, position));
    QCOMPARE(evaluator.ExprError(), QString("Spell Check Error! press DEL please!"));
    // Index 300 is the first character beyond the limit.
    QCOMPARE(position, 300);
}

void TExpressionTest::stackLimit() {
    // "1+(1+(1+ ... ))" keeps every number on the stack until the end.
    auto nested = [](int numbers) {
        QString text;
        for (int i = 1; i < numbers; ++i)
            text += "1+(";
        text += "1";
        text += QString(numbers - 1, u')');
        return text;
    };
    TExprEvaluator evaluator;
    double value = 0;
    QVERIFY2(evaluator.Evaluate(nested(50), value), qPrintable(evaluator.ExprError()));
    QCOMPARE(value, 50.0);

    // One number more than the 50 that just fitted.
    const QString text = nested(51);
    // A text with n numbers has 4n-3 characters, here 201, which rules out the length limit as the
    // cause of the failure.
    QVERIFY(text.size() <= TExprEvaluator::MaxLength);
    QString postfix;
    int position = 0;
    // Preparation accepts the text because the limit concerns values waiting during evaluation:
    // all 51 ones come before the first + in the postfix string.
    QVERIFY(evaluator.PrepareExpression(text, postfix, position));
    QVERIFY(!evaluator.EvaluatePostfix(postfix, value));
    QCOMPARE(evaluator.ExprError(), QString("Stack overflow"));
}

void TExpressionTest::errorClearedAfterSuccess() {
    TExprEvaluator evaluator;
    double value = 0;
    QVERIFY(!evaluator.Evaluate("3/0", value));
    // The same evaluator is used again, so the error left by the division by zero has to be
    // cleared.
    QVERIFY(evaluator.Evaluate("3/1", value));
    QVERIFY(evaluator.ExprError().isEmpty());
    QCOMPARE(value, 3.0);

    // Postfix lists handed in directly: operators short of values fail instead of
    // reading below the stack; junk tokens carry nothing.
    QVERIFY(!evaluator.EvaluatePostfix("+ ", value));
    QCOMPARE(evaluator.ExprError(), QString("Missing operand for +"));
    // One value is present, but a multiplication needs two.
    QVERIFY(!evaluator.EvaluatePostfix("2 * ", value));
    QCOMPARE(evaluator.ExprError(), QString("Missing operand for *"));
    // An empty list leaves no result to return, and the message names no operator.
    QVERIFY(!evaluator.EvaluatePostfix("", value));
    QCOMPARE(evaluator.ExprError(), QString("Missing operand"));
    // The parentheses and "-x." are skipped, so what remains is 2 3 +, which gives 5.
    QVERIFY(evaluator.EvaluatePostfix("( 2 -x. 3 + ) ", value));
    QCOMPARE(value, 5.0);
}

void TExpressionTest::evaluatorsAreIndependent() {
    TExprEvaluator first;
    TExprEvaluator second;
    QString postfixA;
    QString postfixB;
    int position = 0;
    QVERIFY(first.PrepareExpression("2+3*4", postfixA, position));
    // Fails between the two steps of the first evaluator. If the instances shared state, the value
    // or the error checked below would be disturbed.
    QVERIFY(!second.PrepareExpression("2+", postfixB, position));
    double value = 0;
    QVERIFY(first.EvaluatePostfix(postfixA, value));
    QCOMPARE(value, 14.0);
    QCOMPARE(second.ExprError(), QString("Syntax Error with Operators"));
}

// The evaluator works on strings and numbers alone, so the test runs without a GUI application or
// a display.
QTEST_GUILESS_MAIN(TExpressionTest)
#include "tst_expression.moc"
