/*
 * Turns a configured phrase into finished text in stages: ResolvePhrase fills in the "$id$" and
 * then the "&id&" references, and TPhraseSlots splits the result at "#" into fixed parts and
 * slots. Every part carries a Value, so the phrase at any moment is the values joined in order,
 * and Before and After give the text around one slot.
 */
#include "utPhrase.h"

#include "data/utSheetLoaders.h"
#include "platform/utGbk.h"
#include "sheets/fields/utCalcFields.h"
#include "sheets/fields/utCustomField.h"

namespace {

// Replaces every reference part by the value found for it, in order; literal parts stay.
QString Rebuild(const QList<TTemplatePart>& parts, const QStringList& values) {
    // k advances on references only, so values must hold one answer per reference in template
    // order; QStringList::value gives an empty string past the end.
    QString text;
    int k = 0;
    for (const TTemplatePart& part : parts)
        text += part.Reference ? values.value(k++) : part.Text;
    return text;
}

// The case file's values of the ids, one per id (an id that is no number has none).
QStringList DataLayerValues(const QStringList& ids, int recId) {
    QList<int> numbers;
    // An id that is no number becomes 0 instead of being dropped, which keeps the answers in step
    // with the ids.
    for (const QString& id : ids)
        numbers << id.trimmed().toInt();
    return ids.isEmpty() ? QStringList() : LoadFieldValues(numbers, recId);
}

// Display texts of the fields (the open sheets first), one per id. An id that is not
// one number (a ";" inside would shift every later answer) stays empty.
QStringList FieldValues(const QStringList& ids, const TCustomField* field, int recId) {
    if (!field)
        return DataLayerValues(ids, recId);
    QStringList asked;
    for (const QString& id : ids)
        if (!id.contains(u';'))
            asked << id;
    QStringList answer;
    if (!asked.isEmpty())
        field->ResolveReferences(asked.join(u';'), answer);
    QStringList values;
    int k = 0;
    // For the ids "12", "3;4" and "15" the query is "12;15"; the second id gets an empty string
    // without using up an answer, so 15 still receives its own.
    for (const QString& id : ids) {
        if (id.contains(u';')) {
            values << QString();
            continue;
        }
        const QString entry = answer.value(k++);
        const qsizetype eq = entry.indexOf(u'=');
        values << (eq < 0 ? QString() : entry.mid(eq + 1));
    }
    return values;
}

} // namespace

QString ResolvePhrase(const QString& content, const TCustomField* field, int recId) {
    if (!content.contains(u'$') && !content.contains(u'&'))
        return content;
    const QList<TTemplatePart> fields = SplitTemplate(content, u'$');
    const QString withFields = Rebuild(fields, FieldValues(TemplateReferenceList(fields), field, recId));
    // Splitting the text already filled in means that an "&id&" contained in a field's display
    // text is resolved too.
    const QList<TTemplatePart> values = SplitTemplate(withFields, u'&');
    return Rebuild(values, DataLayerValues(TemplateReferenceList(values), recId));
}

QString TPhrasePart::NodeText() const {
    if (Kind == Slot && !Value.isEmpty())
        return Text + u':' + Value;
    return Text;
}

void TPhraseSlots::SetText(const QString& resolved) {
    FParts.clear();
    for (const TTemplatePart& part : SplitTemplate(resolved, u'#')) {
        TPhrasePart p;
        p.Text = part.Text;
        p.Kind = part.Reference ? TPhrasePart::Slot : TPhrasePart::Fixed;
        // A slot starts with an empty Value, so its label does not enter the phrase: "长#面积#米"
        // reads "长米" until the slot is filled.
        if (!part.Reference)
            p.Value = part.Text;
        FParts << p;
    }
}

bool TPhraseSlots::IsSlot(int index) const {
    return index >= 0 && index < Count() && FParts.at(index).Kind == TPhrasePart::Slot;
}

int TPhraseSlots::FirstSlot() const {
    for (int i = 0; i < Count(); ++i)
        if (IsSlot(i))
            return i;
    return -1;
}

int TPhraseSlots::NextSlot(int index) const {
    for (int i = index + 1; i < Count(); ++i)
        if (IsSlot(i))
            return i;
    // With slots at 1 and 3, Enter in 1 goes to 3 and Enter in 3 goes back to 1; qMin keeps an
    // index past the end within the list.
    for (int i = qMin(index, Count()) - 1; i >= 0; --i)
        if (IsSlot(i))
            return i;
    return -1;
}

QString TPhraseSlots::Before(int index) const {
    QString text;
    for (int i = 0; i < qMin(index, Count()); ++i)
        text += FParts.at(i).Value;
    return text;
}

QString TPhraseSlots::After(int index) const {
    QString text;
    for (int i = qMax(index + 1, 0); i < Count(); ++i)
        text += FParts.at(i).Value;
    return text;
}

void TPhraseSlots::SetValue(int index, const QString& value) {
    if (IsSlot(index))
        FParts[index].Value = value;
}

QString TPhraseSlots::Text() const {
    QString text;
    for (const TPhrasePart& part : FParts)
        text += part.Value;
    return text;
}

bool PhraseTooLong(const QString& text) {
    return Gbk::ByteLength(text) > kMaxPhraseBytes;
}
