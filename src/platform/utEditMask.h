#pragma once

#include "platform/utFormat.h"

#include <QList>
#include <QString>

// An edit mask: the pattern that shapes a text as it is typed and shown, such as
// "9999-99-99" for dates or "!\(999\)\ 000\-0000;0; " for telephone numbers.
//
// Mask characters:
//   0  digit, required          9  digit, optional          #  digit or sign, optional
//   L  letter, required         l  letter, optional
//   A  letter or digit, required  a  letter or digit, optional
//   C  any character, required  c  any character, optional
//   >  upper case from here     <  lower case from here     <> no case change
//   \  the next character is a literal                      _  a literal blank
//   /  the date separator       :  the time separator
//   !  the text is aligned to the right: missing characters become leading blanks
//   anything else is a literal.
// Two fields may follow, separated by ";": "0" when the stored value leaves the
// literals out ("1" or no field: it keeps them), and the character that shows an
// empty position (a blank when the field is missing or empty).
class TEditMask {
public:
    explicit TEditMask(const QString& editMask = QString(),
                       const TFormatSettings& settings = TFormatSettings::Program());

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return FPositions.isEmpty(); }
    bool SaveLiterals() const { return FSaveLiterals; }
    bool Reverse() const { return FReverse; }
    QChar Blank() const { return FBlank; }
    // Number of characters of the edit text.
    int Length() const { return int(FPositions.size()); }

    // A stored value shown through the mask: literals put in place (or matched, when
    // the value keeps them), letters converted by ">" and "<", empty positions shown
    // by the blank character. Characters beyond the mask are kept, not dropped.
    QString FormatText(const QString& value) const;

    // The edit text of an empty value: literals and blanks ("    -  -  ").
    QString EmptyText() const;
    // True when every position that takes a character is blank.
    bool IsEmptyText(const QString& editText) const;

    // True when the edit text fits the mask: literals in place, required positions
    // filled, every filled position of the right kind. On failure errorPos (when
    // given) is the index of the first character that does not fit.
    bool Validate(const QString& editText, int* errorPos = nullptr) const;

    // The value to store for an edit text: literals removed when the mask does not
    // keep them, blank characters turned into spaces.
    QString TextToValue(const QString& editText) const;

    // The same mask in the syntax of QLineEdit::setInputMask, for edit controls.
    QString ToQtInputMask() const;

private:
    enum TKind { Literal, Digit, DigitOrSign, Letter, AlphaNum, AnyChar };
    enum TCase { NoCase, Upper, Lower };
    struct TPosition {
        TKind Kind = Literal;
        bool Required = false;
        TCase Case = NoCase;
        QChar Char; // the literal
    };

    static bool Fits(const TPosition& position, QChar c);
    static QChar Convert(const TPosition& position, QChar c);
    bool IsBlankChar(QChar c) const { return c == FBlank || c == u' '; }

    QString FText;
    QList<TPosition> FPositions;
    bool FReverse = false;
    bool FSaveLiterals = true;
    QChar FBlank = u' ';
};
