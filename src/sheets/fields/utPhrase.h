#pragma once

#include <QList>
#include <QString>

class TCustomField;

// The longest phrase a text field takes, in bytes of the code page.
constexpr int kMaxPhraseBytes = 255;

// Fills the references of a configured phrase: "$id$" becomes the display text of
// field id (the open sheets first, then the data layer), "&id&" the data layer's
// value for the case. Unresolved references become empty. A content without "$"
// and "&" comes back unchanged. field may be null (no sheet to look in).
QString ResolvePhrase(const QString& content, const TCustomField* field, int recId);

// One part of a resolved phrase: fixed text, or an input slot whose configured text
// ("#面积#") is its label and whose value the clerk types.
struct TPhrasePart {
    enum TKind { Fixed = 0, Slot = 1 };
    QString Text;
    QString Value;
    TKind Kind = Fixed;

    // What the phrase tree shows: the text, or for a filled slot label + ":" + value.
    QString NodeText() const;
};

// The parts of a resolved phrase and the text they make.
class TPhraseSlots {
public:
    // Splits the text at "#": parts between two "#" are slots, the others fixed.
    void SetText(const QString& resolved);

    const QList<TPhrasePart>& Parts() const { return FParts; }
    int Count() const { return int(FParts.size()); }
    bool HasSlots() const { return FirstSlot() >= 0; }
    bool IsSlot(int index) const;
    // The first slot, -1 when there is none.
    int FirstSlot() const;
    // Where Enter in a slot goes: the next slot after index, else the last slot
    // before it; -1 when there is no other slot.
    int NextSlot(int index) const;

    // The values of the parts before and after index.
    QString Before(int index) const;
    QString After(int index) const;
    void SetValue(int index, const QString& value);
    // The phrase as it stands: every part's value, in order.
    QString Text() const;

private:
    QList<TPhrasePart> FParts;
};

// True when the text does not fit a phrase (more than kMaxPhraseBytes bytes).
bool PhraseTooLong(const QString& text);
