/*
 * Fills fields whose value is computed from other fields: a number expression, a text template, or
 * an aggregate over a table's rows. The two template kinds split their configuration text into
 * literals and references and keep the ids in DependsOn, joined by ";". Calculate has the base
 * class resolve those ids to display texts, puts them back between the literals in the same order,
 * and passes the outcome to WriteCalculated, which converts and writes it. SetCharInfo has to run
 * before Calculate, or there is nothing to compute from. The aggregate kind keeps one id and reads
 * that field's column row by row.
 */
#include "utCalcFields.h"

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/utFormat.h"
#include "platform/utGbk.h"
#include "sheets/fields/utExpression.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <cmath>

QList<TTemplatePart> SplitTemplate(const QString& text, QChar delimiter) {
    QList<TTemplatePart> parts;
    bool inside = false;
    QString current;
    for (const QChar c : text) {
        if (c != delimiter) {
            current += c;
            continue;
        }
        if (inside)
            parts.append({current, true});
        else if (!current.isEmpty())
            parts.append({current, false});
        current.clear();
        inside = !inside;
    }
    if (!current.isEmpty())
        parts.append({current, false});
    return parts;
}

// Without a sheet there is nothing to compare with and the answer is false. References that are
// not numbers are passed over: on a sheet with field 5 alone, "#5#+#9#" gives true because of 9,
// while "#5#+#x#" gives false.
bool ReferencesOtherSheets(const QList<TTemplatePart>& parts, const ISheetHost* sheet) {
    if (!sheet)
        return false;
    for (const TTemplatePart& part : parts) {
        bool ok = false;
        const int id = part.Text.trimmed().toInt(&ok);
        if (part.Reference && ok && !sheet->FindFieldByID(id))
            return true;
    }
    return false;
}

// Empty references stay in the list because both CalculateRow methods take the resolved texts by
// position; dropping one would shift the later texts to the wrong places.
QStringList TemplateReferenceList(const QList<TTemplatePart>& parts) {
    QStringList ids;
    for (const TTemplatePart& part : parts)
        if (part.Reference)
            ids << part.Text;
    return ids;
}

QString TemplateReferences(const QList<TTemplatePart>& parts) {
    return TemplateReferenceList(parts).join(u';');
}

namespace {

// The texts of resolved references ("id=text"), in order.
QStringList ReferenceTexts(const QStringList& resolved) {
    QStringList texts;
    for (const QString& entry : resolved) {
        // The cut is at the first "=", so a text that itself holds one stays whole: "12=a=b" gives
        // "a=b".
        const int eq = entry.indexOf(u'=');
        texts << (eq < 0 ? QString() : entry.mid(eq + 1));
    }
    return texts;
}

// A value as text, the way columns give their values.
QString ValueText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return Fmt::FloatToStrGeneral(v.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a plain date, so 2024-03-01 00:00:00 becomes
        // "2024-03-01".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Does nothing while the table is closed, since GetField then gives null.
void MakeColumnReadOnly(TCustomField& field) {
    if (TDataField* column = field.GetField())
        column->SetReadOnly(true);
}

} // namespace

// ---- TNumCalField ------------------------------------------------------------------

TNumCalField::TNumCalField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TNumCalField::SetCharInfo(const QString& text) {
    TCustomField::SetCharInfo(text);
    FParts = SplitTemplate(text);
    DependsOn = TemplateReferences(FParts);
}

// The column is locked whatever the flag says, so that a computed value cannot be typed over. The
// flag itself decides whether CalculationAllowed lets the field calculate; WriteCalculated lifts
// the column's lock for its own write.
void TNumCalField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    MakeColumnReadOnly(*this);
}

void TNumCalField::Calculate(bool mainRecord) {
    // Set before the checks, so the field counts as calculated even when nothing could be written.
    Calculated = true;
    if (!CalculationAllowed())
        return;
    ForEachRow(mainRecord, [this] { CalculateRow(); });
}

void TNumCalField::CalculateRow() {
    QStringList resolved;
    // Resolved anew for each row, because the display texts of fields in the walked table change
    // with its cursor.
    ResolveReferences(DependsOn, resolved);
    const QStringList values = ReferenceTexts(resolved);
    QString expression;
    int next = 0;
    for (const TTemplatePart& part : FParts) {
        if (!part.Reference) {
            expression += part.Text;
            continue;
        }
        const QString value = values.value(next++).trimmed();
        // The zero keeps the expression complete: "#5#*2" becomes "3*2" when field 5 shows 3, and
        // "0*2" when it is empty.
        expression += value.isEmpty() ? QStringLiteral("0") : value;
    }
    TExprEvaluator evaluator;
    double result = 0;
    if (!evaluator.Evaluate(expression, result))
        return;
    if (!std::isfinite(result) || result > 1e39)
        result = 0;
    TDataField* column = GetField();
    if (!column)
        return;
    // WriteCalculated rounds only values that are doubles after conversion; rounding here also
    // covers a column of another kind.
    if (DataTypeID == 3)
        result = RoundToScale(result, column->Scale());
    WriteCalculated(result);
}

// ---- TStrCalField ------------------------------------------------------------------

TStrCalField::TStrCalField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TStrCalField::SetCharInfo(const QString& text) {
    TCustomField::SetCharInfo(text);
    FParts = SplitTemplate(text);
    DependsOn = TemplateReferences(FParts);
}

void TStrCalField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    MakeColumnReadOnly(*this);
}

void TStrCalField::Calculate(bool mainRecord) {
    Calculated = true;
    if (!CalculationAllowed())
        return;
    ForEachRow(mainRecord, [this] { CalculateRow(); });
}

void TStrCalField::CalculateRow() {
    QStringList resolved;
    ResolveReferences(DependsOn, resolved);
    const QStringList values = ReferenceTexts(resolved);
    QString text;
    int next = 0;
    for (const TTemplatePart& part : FParts)
        text += part.Reference ? values.value(next++) : part.Text;
    TDataField* column = GetField();
    if (!column || column->AsString() == text)
        return;
    // The size is counted in GBK bytes, where a Chinese character takes two: "12年3号" has 5
    // characters but needs 7. A text that is too long is not cut; the column keeps its old value.
    if (column->Size() > 0 && column->IsTextField() && Gbk::ByteLength(text) > column->Size())
        return;
    WriteCalculated(text);
}

// ---- TFunCalField ------------------------------------------------------------------

TFunCalField::TFunCalField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TFunCalField::SetCharInfo(const QString& text) {
    TCustomField::SetCharInfo(text);
    const int first = text.indexOf(u'#');
    // Takes what lies between the first "#" and the last character, which is assumed to be the
    // closing "#". For "SUM#2031#" first is 3 and length is 9 - 1 - 4 = 4, giving "2031"; for
    // "SUM##" the length is 0 and DependsOn stays empty.
    const int length = int(text.size()) - 1 - (first + 1);
    DependsOn = first < 0 || length <= 0 ? QString() : text.mid(first + 1, length);
}

void TFunCalField::SetReadOnly(bool flag) {
    ReadOnly = flag;
    MakeColumnReadOnly(*this);
}

QString TFunCalField::FunctionName() const {
    const int first = InFieldTypeCharInfo.indexOf(u'#');
    return (first < 0 ? InFieldTypeCharInfo : InFieldTypeCharInfo.left(first)).trimmed().toUpper();
}

// The row flag is ignored: there is one result, and it goes into the current row.
void TFunCalField::Calculate(bool) {
    Calculated = true;
    if (!CalculationAllowed() || !Sheet)
        return;
    bool ok = false;
    const int id = DependsOn.trimmed().toInt(&ok);
    // The source is looked up on this sheet alone. An empty or non-numeric id leaves it null, and
    // the checks below then end the calculation.
    TCustomField* source = ok ? Sheet->FindFieldByID(id) : nullptr;
    TSheetData* data = source ? source->SheetDataOf() : nullptr;
    TDataSet* table = data ? data->DataSet() : nullptr;
    if (!table || !table->Active() || !table->FindField(source->InFieldName))
        return;
    const QString function = FunctionName();
    enum { Sum, StrSum, Avg, Max, Min, Count } kind;
    if (function == QLatin1String("SUM"))
        kind = Sum;
    else if (function == QLatin1String("STRSUM"))
        kind = StrSum;
    else if (function == QLatin1String("AVG"))
        kind = Avg;
    else if (function == QLatin1String("MAX"))
        kind = Max;
    else if (function == QLatin1String("MIN"))
        kind = Min;
    else if (function == QLatin1String("COUNT"))
        kind = Count;
    else
        return;

    // MAX and MIN start at far extremes so that the first value replaces them: for 3 and 7, MAX
    // goes from -1e101 to 3 and then 7.
    double number = kind == Max ? -1e101 : (kind == Min ? 1e101 : 0);
    QString text;
    bool anyValue = false;
    bool failed = false;
    // The rows are read where they are: the cursor does not move, so a row being
    // typed is neither posted nor left (its typed values count).
    const int column = table->FindField(source->InFieldName)->Index();
    const int rows = table->RecordCount();
    for (int row = 0; row < rows && !failed; ++row) {
        const QVariant value = table->ValueAt(row, column);
        if (!value.isValid() || value.isNull())
            continue;
        anyValue = true;
        if (kind == StrSum) {
            text += ValueText(value);
            continue;
        }
        if (kind == Count)
            continue;
        QVariant converted;
        if (!ConvertToKind(value, TFieldKind::Float, converted) || converted.isNull()) {
            // One value that is no number stops the whole aggregate, and the column keeps its old
            // result instead of a partial one.
            failed = true;
            break;
        }
        const double x = converted.toDouble();
        if (kind == Max)
            number = qMax(number, x);
        else if (kind == Min)
            number = qMin(number, x);
        else
            number += x;
    }
    if (failed)
        return;
    // A table without rows resets the result to 0 or an empty text, so no old total remains after
    // the last row is deleted. It also keeps AVG from dividing by zero.
    if (rows == 0) {
        WriteCalculated(kind == StrSum ? QVariant(QString()) : QVariant(0));
        return;
    }
    switch (kind) {
    case StrSum:
        WriteCalculated(text);
        break;
    case Sum:
        WriteCalculated(number);
        break;
    case Avg:
        // Rows without a value count in the divisor: 10, empty and 20 give 30 / 3 = 10. COUNT
        // includes such rows too and gives 3.
        WriteCalculated(number / rows);
        break;
    case Max:
    case Min:
        // With rows but no values, number still holds its starting extreme, which must not reach
        // the column.
        if (anyValue)
            WriteCalculated(number);
        break;
    case Count:
        WriteCalculated(rows);
        break;
    }
}
