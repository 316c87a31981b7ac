#pragma once

#include <QList>
#include <QString>

// The arithmetic evaluator behind numeric calculation fields. The field replaces its
// references by values first, so an expression holds numbers, the operators + - * / ^,
// parentheses and (only when a reference could not be replaced) identifiers.
//
// Work happens in two steps. PrepareExpression checks the characters, tokenizes
// (pass 1) and converts to a postfix token list (pass 2); EvaluatePostfix runs that
// list on a value stack. Each step leaves its English error text in ExprError() and
// the offending character position in the position out-parameter; the error texts
// and positions are fixed, callers compare them.
//
// All state lives in the object, so every sheet (or every calculation) can own an
// evaluator and calculate independently of the others.
class TExprEvaluator {
public:
    static constexpr int MaxLength = 300; // longest expression text accepted
    static constexpr int StackSize = 50;  // slots of the value stack

    // Character check, pass 1 and pass 2. On success postfix holds the tokens in
    // postfix order, each followed by one blank ("2 3 4 * + "), and position is 0.
    // On failure ExprError() names the step's error and position the character
    // (counted from 0) where it was found: an empty text points at 0, a text longer
    // than MaxLength at MaxLength; a misplaced "*", "/" or "^" at the character before
    // it (0 at the start); "Syntax error In ()" at the ")" that closed nothing, and
    // "Syntax Error!()" at the end of the text.
    bool PrepareExpression(const QString& text, QString& postfix, int& position);

    // Evaluates a postfix token list. True with the value when no error occurred.
    bool EvaluatePostfix(const QString& postfix, double& value);

    // Both steps in one call, as the calculation field uses them.
    bool Evaluate(const QString& text, double& value);

    // Empty after a successful evaluation; otherwise the text of the failed step.
    const QString& ExprError() const { return FExprError; }
    // Position reported by the last PrepareExpression.
    int ExprPos() const { return FExprPos; }

private:
    struct TToken {
        QString Text;
        int Pos = 0; // index of the token's first character in the expression
    };

    bool CheckCharacters(const QString& text);
    bool Pass1(const QString& text);
    bool Pass2(int textLength);
    bool Fail(const QString& error, int position);
    bool Push(double value);

    QString FExprError;
    int FExprPos = 0;
    QList<TToken> FInfix;   // tokens of pass 1
    QList<TToken> FPostfix; // tokens of pass 2
    double FStack[StackSize] = {};
    int FStackCount = 0;
};
