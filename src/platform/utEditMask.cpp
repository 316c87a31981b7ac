/*
 * Compiles an edit mask once into a list of positions, one per character of the edit text, and
 * lets the other methods walk that list instead of the pattern. A stored value goes through
 * FormatText to become edit text, Validate checks what was typed, and TextToValue turns it back
 * into a stored value. FormatText and TextToValue share the save-literals flag and the blank
 * character, so both directions must read them the same way. Date and time separators are fixed at
 * construction from the settings passed in.
 */
#include "platform/utEditMask.h"

#include <algorithm>

TEditMask::TEditMask(const QString& editMask, const TFormatSettings& settings) : FText(editMask) {
    // The two trailing fields are found from the right, at separators not escaped by "\".
    QList<int> separators;
    for (int i = 0; i < editMask.size(); ++i) {
        if (editMask.at(i) == u'\\')
            ++i;
        else if (editMask.at(i) == u';')
            separators.append(i);
    }
    QString mask = editMask;
    // Only the last two separators delimit fields, so an earlier ";" stays in the mask and becomes
    // a literal. With a single separator the one field is the save flag, and the blank character
    // keeps its default.
    if (separators.size() >= 2) {
        const int first = separators.at(separators.size() - 2);
        const int second = separators.last();
        const QString save = editMask.mid(first + 1, second - first - 1);
        const QString blank = editMask.mid(second + 1);
        FSaveLiterals = !save.startsWith(u'0');
        if (!blank.isEmpty())
            FBlank = blank.at(0);
        mask = editMask.left(first);
    } else if (separators.size() == 1) {
        FSaveLiterals = !editMask.mid(separators.first() + 1).startsWith(u'0');
        mask = editMask.left(separators.first());
    }

    TCase currentCase = NoCase;
    // The case mode in force is copied into the position, so a later ">" or "<" affects only the
    // positions that follow it.
    auto add = [&](TKind kind, bool required) {
        FPositions.append(TPosition{kind, required, currentCase, QChar()});
    };
    auto literal = [&](QChar c) {
        FPositions.append(TPosition{Literal, false, NoCase, c});
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case u'!':
            FReverse = true;
            break;
        case u'>':
            currentCase = Upper;
            break;
        case u'<':
            // "<>" has to be recognised as a pair here; read singly, its two characters would
            // switch to lower and then to upper case.
            if (i + 1 < mask.size() && mask.at(i + 1) == u'>') {
                currentCase = NoCase;
                ++i;
            } else {
                currentCase = Lower;
            }
            break;
        case u'\\':
            // The escaped character is consumed here, so it never reaches the switch as a mask
            // character. A backslash at the very end adds no position.
            if (i + 1 < mask.size())
                literal(mask.at(++i));
            break;
        case u'0':
            add(Digit, true);
            break;
        case u'9':
            add(Digit, false);
            break;
        case u'#':
            add(DigitOrSign, false);
            break;
        case u'L':
            add(Letter, true);
            break;
        case u'l':
            add(Letter, false);
            break;
        case u'A':
            add(AlphaNum, true);
            break;
        case u'a':
            add(AlphaNum, false);
            break;
        case u'C':
            add(AnyChar, true);
            break;
        case u'c':
            add(AnyChar, false);
            break;
        case u'_':
            literal(u' ');
            break;
        case u'/':
            literal(settings.DateSeparator);
            break;
        case u':':
            literal(settings.TimeSeparator);
            break;
        default:
            literal(c);
            break;
        }
    }
}

bool TEditMask::Fits(const TPosition& position, QChar c) {
    switch (position.Kind) {
    case Literal:
        return c == position.Char;
    case Digit:
        return c >= u'0' && c <= u'9';
    case DigitOrSign:
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    case Letter:
        return c.isLetter();
    case AlphaNum:
        return c.isLetterOrNumber();
    case AnyChar:
        return true;
    }
    return false;
}

QChar TEditMask::Convert(const TPosition& position, QChar c) {
    if (position.Case == Upper)
        return c.toUpper();
    if (position.Case == Lower)
        return c.toLower();
    return c;
}

// Fills the positions from the value without checking that the characters fit; that is left to
// Validate. A short value leaves blanks at the end or, in a reversed mask, at the front: "12"
// through "!999" gives " 12".
QString TEditMask::FormatText(const QString& value) const {
    if (FPositions.isEmpty())
        return value;
    // Right-aligned masks are filled from the end: reverse both, fill, reverse back.
    QList<TPosition> positions = FPositions;
    QString source = value;
    if (FReverse) {
        std::reverse(positions.begin(), positions.end());
        std::reverse(source.begin(), source.end());
    }
    QString out;
    out.reserve(positions.size() + source.size());
    int next = 0;
    for (const TPosition& position : std::as_const(positions)) {
        // With "9999-99-99", both "20240131" and "2024-01-31" come out as "2024-01-31": the dash
        // is written from the mask, and a matching one in the value is skipped so that it does not
        // take up a digit position.
        if (position.Kind == Literal) {
            out += position.Char;
            // A value that keeps its literals has them where the mask has them.
            if (FSaveLiterals && next < source.size() && source.at(next) == position.Char)
                ++next;
        } else if (next < source.size()) {
            out += Convert(position, source.at(next++));
        } else {
            out += FBlank;
        }
    }
    // Surplus characters follow the last position; in a reversed mask the final reversal moves
    // them to the front.
    out += QStringView(source).mid(next);
    if (FReverse)
        std::reverse(out.begin(), out.end());
    return out;
}

QString TEditMask::EmptyText() const {
    QString out;
    out.reserve(FPositions.size());
    for (const TPosition& position : FPositions)
        out += position.Kind == Literal ? position.Char : FBlank;
    return out;
}

bool TEditMask::IsEmptyText(const QString& editText) const {
    // The text cannot be matched to positions when the lengths differ, so only an empty or
    // all-whitespace text counts as empty here.
    if (editText.size() != FPositions.size())
        return editText.trimmed().isEmpty();
    for (int i = 0; i < FPositions.size(); ++i)
        if (FPositions.at(i).Kind != Literal && !IsBlankChar(editText.at(i)))
            return false;
    return true;
}

// Reports the first misfit from the left, and looks at the length only after the characters both
// sides share have passed. An empty mask accepts every text.
bool TEditMask::Validate(const QString& editText, int* errorPos) const {
    auto fail = [errorPos](int position) {
        if (errorPos)
            *errorPos = position;
        return false;
    };
    if (FPositions.isEmpty())
        return true;
    const int n = qMin(int(editText.size()), int(FPositions.size()));
    for (int i = 0; i < n; ++i) {
        const TPosition& position = FPositions.at(i);
        const QChar c = editText.at(i);
        if (position.Kind == Literal) {
            if (c != position.Char)
                return fail(i);
        } else if (IsBlankChar(c)) {
            if (position.Required)
                return fail(i);
        } else if (!Fits(position, c)) {
            return fail(i);
        }
    }
    // Here n is the length of the shorter side: the first missing position or the first surplus
    // character.
    if (editText.size() != FPositions.size())
        return fail(n);
    return true;
}

// Literals are recognised by position, which works only when the text is as long as the mask;
// otherwise the text is returned unchanged. With literals left out, "(010) 123-4567" is stored as
// "0101234567". Unfilled positions become spaces rather than vanishing, so that later characters
// keep their place.
QString TEditMask::TextToValue(const QString& editText) const {
    QString out;
    const bool matches = editText.size() == FPositions.size();
    for (int i = 0; i < editText.size(); ++i) {
        if (matches && !FSaveLiterals && FPositions.at(i).Kind == Literal)
            continue;
        const QChar c = editText.at(i);
        out += (matches && FPositions.at(i).Kind != Literal && c == FBlank) ? QChar(u' ') : c;
    }
    return out;
}

QString TEditMask::ToQtInputMask() const {
    if (FPositions.isEmpty())
        return QString();
    // Characters with a meaning in Qt's mask syntax; a literal among them needs a backslash, or Qt
    // would treat it as an input position or a control character.
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString out;
    TCase currentCase = NoCase;
    for (const TPosition& position : FPositions) {
        if (position.Kind == Literal) {
            if (meta.contains(position.Char))
                out += u'\\';
            out += position.Char;
            continue;
        }
        // Qt's case switches stay in force until the next one, so one is written only when the
        // mode changes: ">LL-00" becomes ">AA-99" followed by the blank field.
        if (position.Case != currentCase) {
            out += position.Case == Upper ? u'>' : (position.Case == Lower ? u'<' : u'!');
            currentCase = position.Case;
        }
        switch (position.Kind) {
        case Digit:
            // The two syntaxes use these digits the other way round: "0" is the required digit in
            // this mask, "9" is the required one in Qt's.
            out += position.Required ? u'9' : u'0';
            break;
        case DigitOrSign:
            out += u'#';
            break;
        case Letter:
            out += position.Required ? u'A' : u'a';
            break;
        case AlphaNum:
            out += position.Required ? u'N' : u'n';
            break;
        default:
            out += position.Required ? u'X' : u'x';
            break;
        }
    }
    out += u';';
    out += FBlank;
    return out;
}
