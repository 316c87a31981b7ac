#include "utEditor.h"

namespace {

// Characters with a meaning in regular expressions are quoted one by one; letters,
// digits and Chinese text stay as they are, so the pattern means the same to Qt's
// expressions and to the office's.
QString QuoteLiteral(const QString& text) {
    QString out;
    for (QChar ch : text) {
        if (ch.unicode() < 128 && !ch.isLetterOrNumber() && ch != u' ' && ch != u'_')
            out += u'\\';
        out += ch;
    }
    return out;
}

} // namespace

QString PlaceholderPattern(const QString& description, const QString& name) {
    return QuoteLiteral(description) + QStringLiteral("\\(") + QuoteLiteral(name) +
           QStringLiteral("\\|([^)]*)\\)");
}

TPlaceholder ParsePlaceholderOptions(const QString& options) {
    TPlaceholder p;
    p.Options = options;
    const qsizetype bar = options.indexOf(u'|');
    if (bar < 0) {
        p.Format = options;
        return p;
    }
    p.IsColumn = true;
    p.Format = options.left(bar);
    const QString rest = options.mid(bar + 1);
    p.Mode = rest.left(2);
    // One separator character follows the mode; the flags are the rest.
    p.Flags = rest.mid(3);
    return p;
}

QList<int> SplitSteps(int n) {
    QList<int> steps;
    if (n < 2)
        return steps;
    int rest = n;
    while (rest > 15) {
        steps << 15;
        rest -= 14;
    }
    if (rest >= 2)
        steps << rest;
    return steps;
}
