#pragma once

#include "sheets/fields/utCustomField.h"

#include <QList>

// One part of a calculation template: literal text or a reference (an InFieldID).
struct TTemplatePart {
    QString Text;
    bool Reference = false;
    bool operator==(const TTemplatePart& other) const {
        return Text == other.Text && Reference == other.Reference;
    }
};

// Splits a template at "#": text between a pair of "#" is a reference, text outside a
// literal. Empty literals are dropped, an empty reference ("##") is kept, and text
// after the last "#" stays literal even when a reference was left open.
// "#12#年#13#号" gives 12, "年", 13, "号". Phrases split the same way at "$", "&"
// and at "#" for their input slots.
QList<TTemplatePart> SplitTemplate(const QString& text, QChar delimiter = u'#');
// The references of a template, in order.
QStringList TemplateReferenceList(const QList<TTemplatePart>& parts);
// The references of a template joined by ";".
QString TemplateReferences(const QList<TTemplatePart>& parts);
// True when a reference of the template names no field of the sheet.
bool ReferencesOtherSheets(const QList<TTemplatePart>& parts, const ISheetHost* sheet);

// Kind 104: an arithmetic expression over other fields ("#5#*2"). Empty references
// count as 0; a failed evaluation writes nothing; results above 1e39 or not a number
// become 0; data type 3 is rounded to the column's scale.
class TNumCalField : public TCustomField {
    Q_OBJECT
public:
    explicit TNumCalField(QObject* parent = nullptr);
    void SetCharInfo(const QString& text) override;
    void SetReadOnly(bool flag) override;
    void Calculate(bool mainRecord) override;
    bool TakesFromOtherSheets() const override { return ReferencesOtherSheets(FParts, Sheet); }
    const QList<TTemplatePart>& Parts() const { return FParts; }

private:
    void CalculateRow();
    QList<TTemplatePart> FParts;
};

// Kind 106: a text template over other fields ("#12#年#13#号"); written only when it
// differs and fits the column.
class TStrCalField : public TCustomField {
    Q_OBJECT
public:
    explicit TStrCalField(QObject* parent = nullptr);
    void SetCharInfo(const QString& text) override;
    void SetReadOnly(bool flag) override;
    void Calculate(bool mainRecord) override;
    bool TakesFromOtherSheets() const override { return ReferencesOtherSheets(FParts, Sheet); }
    const QList<TTemplatePart>& Parts() const { return FParts; }

private:
    void CalculateRow();
    QList<TTemplatePart> FParts;
};

// Kind 105: an aggregate of a column of a detail table ("SUM#2031#"): SUM, STRSUM,
// AVG, MAX, MIN, COUNT over the rows the table shows, written into the current row.
class TFunCalField : public TCustomField {
    Q_OBJECT
public:
    explicit TFunCalField(QObject* parent = nullptr);
    void SetCharInfo(const QString& text) override;
    void SetReadOnly(bool flag) override;
    void Calculate(bool mainRecord) override;
    // The function name before the first "#".
    QString FunctionName() const;
};
