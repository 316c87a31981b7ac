#include "sheets/fields/utExpression.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const SpellCheckError = "Spell Check Error! press DEL please!";
const char* const Pass1Error = "Syntax Error in Pass 1";
const char* const Pass2Error = "Syntax Error in Pass 2";

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsIdentChar(QChar c) {
    return IsDigit(c) || IsLetter(c) || c == u'_';
}

bool IsAllowedChar(QChar c) {
    return IsIdentChar(c) || c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u'-' || c == u'.' ||
           c == u'/' || c == u'^';
}

// Operator-precedence table of pass 2. Row: the entry below the top of the operator
// stack; column: the entry just pushed. R sends the lower entry to the output, S keeps
// both, C drops a matched pair of parentheses, E is a misplaced ")".
enum TRelation { R, S, C, E };
const TRelation Relations[7][7] = {
    //        +  -  *  /  ^  (  )
    /* + */ {R, R, S, S, S, S, R},
    /* - */ {R, R, S, S, S, S, R},
    /* * */ {R, R, R, R, S, S, R},
    /* / */ {R, R, R, R, S, S, R},
    /* ^ */ {R, R, R, R, R, S, R},
    /* ( */ {S, S, S, S, S, S, C},
    /* ) */ {E, E, E, E, E, E, E},
};

int OperatorIndex(const QString& token) {
    if (token.size() != 1)
        return -1;
    switch (token.at(0).unicode()) {
    case u'+':
        return 0;
    case u'-':
        return 1;
    case u'*':
        return 2;
    case u'/':
        return 3;
    case u'^':
        return 4;
    case u'(':
        return 5;
    case u')':
        return 6;
    default:
        return -1;
    }
}

// A number token as pass 1 writes it: an optional sign, digits, optionally one point
// and more digits, with at least one digit somewhere. Anything else does not convert.
bool ConvertNumber(const QString& token, double& value) {
    int i = 0;
    const int n = token.size();
    if (i < n && (token.at(i) == u'+' || token.at(i) == u'-'))
        ++i;
    bool digits = false;
    while (i < n && IsDigit(token.at(i))) {
        ++i;
        digits = true;
    }
    if (i < n && token.at(i) == u'.') {
        ++i;
        while (i < n && IsDigit(token.at(i))) {
            ++i;
            digits = true;
        }
    }
    if (i != n || !digits)
        return false;
    // At most 300 digits reach this point from an expression, so the value stays finite;
    // strtod rounds correctly and the token holds only ASCII.
    const QByteArray latin = token.toLatin1();
    value = std::strtod(latin.constData(), nullptr);
    return true;
}

bool LooksLikeNumber(const QString& token) {
    if (token.isEmpty())
        return false;
    const QChar first = token.at(0);
    if (IsDigit(first))
        return true;
    return (first == u'+' || first == u'-') && token.size() > 1 &&
           (IsDigit(token.at(1)) || token.at(1) == u'.');
}

} // namespace

bool TExprEvaluator::Fail(const QString& error, int position) {
    FExprError = error;
    FExprPos = position;
    return false;
}

bool TExprEvaluator::PrepareExpression(const QString& text, QString& postfix, int& position) {
    postfix.clear();
    FInfix.clear();
    FPostfix.clear();
    FExprPos = 0;
    const bool ok = CheckCharacters(text) && Pass1(text) && Pass2(text.size());
    position = FExprPos;
    if (!ok)
        return false;
    FExprError.clear(); // the step texts only name a step while it runs
    for (const TToken& token : std::as_const(FPostfix))
        postfix += token.Text + u' ';
    return true;
}

bool TExprEvaluator::CheckCharacters(const QString& text) {
    FExprError = QString::fromLatin1(SpellCheckError);
    // An empty text has no first character; the error points at the start. A text that
    // is too long points at the first character beyond the limit.
    if (text.isEmpty())
        return Fail(FExprError, 0);
    if (text.size() > MaxLength)
        return Fail(FExprError, MaxLength);
    for (int i = 0; i < text.size(); ++i)
        if (!IsAllowedChar(text.at(i)))
            return Fail(FExprError, i);
    return true;
}

bool TExprEvaluator::Pass1(const QString& text) {
    FExprError = QString::fromLatin1(Pass1Error);
    bool operandExpected = true;
    int lastOperatorPos = 0;
    int lastParenPos = 0;
    QChar lastParen;
    const int n = text.size();
    int i = 0;
    auto addToken = [this](const QString& tokenText, int pos) {
        FInfix.append(TToken{tokenText, pos});
    };

    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'(') {
            if (!operandExpected)
                return Fail(QStringLiteral("Syntax Error In Operator ("), i);
            addToken(QString(c), i);
            lastParen = c;
            lastParenPos = i;
            ++i;
        } else if (c == u')') {
            if (operandExpected)
                return Fail(QStringLiteral("Syntax Error In Operator )"), i);
            addToken(QString(c), i);
            lastParen = c;
            lastParenPos = i;
            ++i;
        } else if (c == u'*' || c == u'/' || c == u'^') {
            // The error points one character back, at what stands where the operand
            // should have been; at the very start there is nothing before, so 0.
            if (operandExpected)
                return Fail(QStringLiteral("Syntax Error In Operator ") + c, qMax(0, i - 1));
            addToken(QString(c), i);
            lastOperatorPos = i;
            operandExpected = true;
            ++i;
        } else if (c == u'+' || c == u'-' || IsDigit(c)) {
            if (operandExpected) {
                // A sign where an operand is expected belongs to the number: -5, +2.5, -.5.
                int j = i;
                bool digits = IsDigit(c);
                ++j;
                while (j < n && IsDigit(text.at(j))) {
                    ++j;
                    digits = true;
                }
                if (j < n && text.at(j) == u'.') {
                    ++j;
                    while (j < n && IsDigit(text.at(j))) {
                        ++j;
                        digits = true;
                    }
                }
                if (!digits)
                    return Fail(QStringLiteral("Syntax Error In Operator ") + c, i);
                addToken(text.mid(i, j - i), i);
                operandExpected = false;
                i = j;
            } else {
                if (IsDigit(c))
                    return Fail(QStringLiteral("Syntax Error In Digiat"), i);
                addToken(QString(c), i);
                lastOperatorPos = i;
                operandExpected = true;
                ++i;
            }
        } else if (IsLetter(c) || c == u'_') {
            if (!operandExpected)
                return Fail(QStringLiteral("Syntax Error In Symbol"), i);
            int j = i + 1;
            while (j < n && IsIdentChar(text.at(j)))
                ++j;
            addToken(text.mid(i, j - i), i);
            operandExpected = false;
            i = j;
        } else {
            return Fail(QStringLiteral("Syntax Error"), i);
        }
    }
    // Only the kind of the last parenthesis is checked here; other unbalanced
    // parentheses are left to pass 2.
    if (lastParen == u'(')
        return Fail(QStringLiteral("Syntax Error with '(' Or ')'"), lastParenPos);
    if (operandExpected)
        return Fail(QStringLiteral("Syntax Error with Operators"), lastOperatorPos);
    return true;
}

bool TExprEvaluator::Pass2(int textLength) {
    FExprError = QString::fromLatin1(Pass2Error);
    // The whole list is wrapped in parentheses so that the closing one flushes the
    // operator stack. The wrapper's positions are the start and the end of the text.
    QList<TToken> tokens;
    tokens.reserve(FInfix.size() + 2);
    tokens.append(TToken{QStringLiteral("("), 0});
    tokens.append(FInfix);
    tokens.append(TToken{QStringLiteral(")"), textLength});

    QList<TToken> stack;
    bool lastMatched = false;
    for (const TToken& token : std::as_const(tokens)) {
        const int column = OperatorIndex(token.Text);
        if (column < 0) {
            FPostfix.append(token); // number or identifier
            continue;
        }
        stack.append(token);
        lastMatched = false;
        while (stack.size() >= 2) {
            const TToken& below = stack.at(stack.size() - 2);
            const TRelation relation = Relations[OperatorIndex(below.Text)][column];
            if (relation == R) {
                FPostfix.append(below);
                stack.removeAt(stack.size() - 2);
            } else if (relation == S) {
                break;
            } else if (relation == C) {
                stack.removeLast();
                stack.removeLast();
                lastMatched = true;
                break;
            } else {
                // A ")" that closed nothing is followed by another operator.
                return Fail(QStringLiteral("Syntax error In ()"), below.Pos);
            }
        }
    }
    if (!lastMatched || !stack.isEmpty())
        return Fail(QStringLiteral("Syntax Error!()"), textLength);
    return true;
}

bool TExprEvaluator::Push(double value) {
    if (FStackCount >= StackSize) {
        FExprError = QStringLiteral("Stack overflow");
        return false;
    }
    FStack[FStackCount++] = value;
    return true;
}

bool TExprEvaluator::EvaluatePostfix(const QString& postfix, double& value) {
    FExprError.clear();
    FStackCount = 0;
    const QStringList tokens = postfix.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (LooksLikeNumber(token)) {
            double number = 0;
            if (!ConvertNumber(token, number))
                continue; // a token that does not convert is skipped
            if (!Push(number))
                return false;
            continue;
        }
        const int op = OperatorIndex(token);
        if (op >= 0 && op <= 4) {
            // Only identifiers can leave an operator short of values (they push nothing);
            // reading below the stack would compute garbage, so the evaluation fails.
            if (FStackCount < 2) {
                FExprError = QStringLiteral("Missing operand for ") + token;
                return false;
            }
            const double a = FStack[FStackCount - 2];
            const double b = FStack[FStackCount - 1];
            double result = 0;
            switch (op) {
            case 0:
                result = a + b;
                break;
            case 1:
                result = a - b;
                break;
            case 2:
                result = a * b;
                break;
            case 3:
                if (b == 0) {
                    FExprError = QStringLiteral("Float OverFlow");
                    return false;
                }
                result = a / b;
                break;
            default:
                // "^" raises to a power, binding tighter than * and / and grouping to the
                // left like the others (2^3^2 = 64). A result that is not a finite number
                // (0^-1, a root of a negative number, an overflow) fails like a division by 0.
                result = std::pow(a, b);
                if (!std::isfinite(result)) {
                    FExprError = QStringLiteral("Float OverFlow");
                    return false;
                }
                break;
            }
            --FStackCount;
            FStack[FStackCount - 1] = result;
            continue;
        }
        if (IsLetter(token.at(0)) || token.at(0) == u'_') {
            // An identifier is a reference the field could not replace by a value.
            // Skipping it would compute a different expression, so the evaluation fails.
            FExprError = QStringLiteral("Identifier without value: ") + token;
            return false;
        }
        // Any other token (parentheses, stray text) carries nothing and is skipped.
    }
    if (FStackCount == 0) {
        FExprError = QStringLiteral("Missing operand");
        return false;
    }
    value = FStack[FStackCount - 1];
    return true;
}

bool TExprEvaluator::Evaluate(const QString& text, double& value) {
    QString postfix;
    int position = 0;
    return PrepareExpression(text, postfix, position) && EvaluatePostfix(postfix, value);
}
