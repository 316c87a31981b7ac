// Random expression texts through the calculation evaluator: preparation, evaluation
// of the prepared list, and evaluation of the raw text as if it were a postfix list.

#include "sheets/fields/utExpression.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TExprEvaluator evaluator;
    QString postfix;
    int position = -1;
    double value = 0;
    if (evaluator.PrepareExpression(text, postfix, position)) {
        if (position != 0 || postfix.isEmpty())
            __builtin_trap();
        if (evaluator.EvaluatePostfix(postfix, value) != evaluator.ExprError().isEmpty())
            __builtin_trap();
    } else {
        // A failed preparation always names its error and points inside the text.
        if (evaluator.ExprError().isEmpty() || position < 0 || position > qMax<qsizetype>(text.size(), 300))
            __builtin_trap();
    }
    // Postfix lists handed in directly must never read outside the value stack.
    TExprEvaluator direct;
    direct.EvaluatePostfix(text, value);
    return 0;
}
