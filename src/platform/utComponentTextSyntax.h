/*
 * Stateless character and word tests that decide what counts as an identifier, a hex digit or a
 * reserved word. They are inline, so several sources can include the header.
 */
#pragma once

// Lexical rules shared by the reader and the writer of the component text form.

#include <QString>
#include <initializer_list>

namespace ComponentTextSyntax {

inline bool IsIdentStart(QChar c) {
    return c == QLatin1Char('_') || c.isLetter();
}
inline bool IsIdentPart(QChar c) {
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

// A plain identifier, or with allowDots several joined by '.'.
inline bool IsIdentifier(const QString& s, bool allowDots) {
    if (s.isEmpty())
        return false;
    bool atStart = true;
    for (QChar c : s) {
        if (atStart) {
            if (!IsIdentStart(c))
                return false;
            atStart = false;
        } else if (c == QLatin1Char('.') && allowDots) {
            atStart = true;
        } else if (!IsIdentPart(c)) {
            return false;
        }
    }
    // A part still waiting for its first character fails, so "Font." is refused here, while
    // "Font..Size" already fails at the second dot.
    return !atStart;
}

inline int HexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    // Zero is a valid digit, so -1 marks a non-digit; test for a negative result.
    return -1;
}

// Case is ignored, so "END" matches "end".
inline bool IsOneOf(const QString& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace ComponentTextSyntax
