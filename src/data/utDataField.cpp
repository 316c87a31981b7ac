/*
 * Builds column definitions and gives typed and textual access to one column of a data set's
 * current row. A field holds no value itself: reads and writes go to the owning data set. The
 * number, boolean and date readers turn null into zero, false or an empty date, and pass other
 * values through ConvertToKind, throwing EQxError when that fails. Setters of the display settings
 * report a layout change to the data set only when the setting really changes.
 */
#include "utDataField.h"

#include "platform/qxError.h"
#include "platform/utFormat.h"
#include "utDataSetStore.h"

#include <cmath>

// Fills in what the caller left open: a size of 0 becomes 4 for Integer and 8 for LargeInt. A Bcd
// column ignores the size passed, so size 10 and scale 2 end as Size 0, Precision 18, Scale 2.
TFieldDef TFieldDef::Make(const QString& name, TFieldKind kind, int size, int scale) {
    TFieldDef d;
    d.Name = name;
    d.Kind = kind;
    d.Size = size;
    d.Scale = scale;
    if (kind == TFieldKind::Integer && size == 0)
        d.Size = 4;
    if (kind == TFieldKind::LargeInt && size == 0)
        d.Size = 8;
    if (kind == TFieldKind::Bcd) {
        d.Precision = 18;
        d.Size = 0;
    }
    return d;
}

// A declared type says nothing about Required, the primary key or the base table and column, so
// these keep their defaults.
TFieldDef TFieldDef::FromDeclared(const QString& name, const QString& declaredType) {
    const TFieldType t = TFieldType::FromDeclared(declaredType);
    TFieldDef d;
    d.Name = name;
    d.Kind = t.Kind;
    d.Size = t.Size;
    d.Precision = t.Precision;
    d.Scale = t.Scale;
    d.FixedChar = t.FixedChar;
    return d;
}

TDataField::TDataField(TDataSet& dataSet, int index, const TFieldDef& def)
    : FDataSet(dataSet), FIndex(index), FDef(def) {}

// Replaces only position and definition. Label, mask, format, read-only flag and change handler
// survive, and no layout event is sent.
void TDataField::Redefine(int index, const TFieldDef& def) {
    FIndex = index;
    FDef = def;
}

void TDataField::NotifyLayout() {
    FDataSet.Notify(TDataEvent::LayoutChanged, this);
}

void TDataField::SetReadOnly(bool value) {
    // Setting the same value again sends no event, so a listener that writes the setting back does
    // not start an endless round.
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    NotifyLayout();
}

void TDataField::SetDisplayLabel(const QString& value) {
    if (FDisplayLabel == value)
        return;
    FDisplayLabel = value;
    NotifyLayout();
}

void TDataField::SetEditMask(const QString& value) {
    if (FEditMask == value)
        return;
    FEditMask = value;
    NotifyLayout();
}

void TDataField::SetDisplayFormat(const QString& value) {
    if (FDisplayFormat == value)
        return;
    FDisplayFormat = value;
    NotifyLayout();
}

void TDataField::SetVisible(bool value) {
    if (FVisible == value)
        return;
    FVisible = value;
    NotifyLayout();
}

QVariant TDataField::Value() const {
    return FDataSet.CurrentValue(FIndex);
}

void TDataField::SetValue(const QVariant& value) {
    FDataSet.SetCurrentValue(*this, value);
}

QVariant TDataField::OldValue() const {
    const TRowData* row = FDataSet.CurrentRow();
    if (!row)
        return QVariant();
    // A row being inserted has no earlier state, so its old value is null whatever has been
    // entered.
    return FDataSet.FState == TDataSetState::Insert ? QVariant() : FDataSet.OldValueOf(row, FIndex);
}

bool TDataField::IsNull() const {
    const QVariant& v = FDataSet.CurrentValue(FIndex);
    return !v.isValid() || v.isNull();
}

QString TDataField::AsString() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as no time: a value at 08:30 ends in " 08:30:00", one at 00:00 gives the
        // date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
        return Fmt::FloatToStrGeneral(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

int TDataField::AsInteger() const {
    const QVariant v = Value();
    // Null and a stored 0 both give 0; callers that must tell them apart ask IsNull first.
    if (!v.isValid() || v.isNull())
        return 0;
    QVariant out;
    // The result must also really be an int. If the conversion hands back another type, that is an
    // error, not something for toInt to narrow.
    if (!ConvertToKind(v, TFieldKind::Integer, out) || out.metaType().id() != QMetaType::Int)
        throw EQxError(QStringLiteral("字段 %1 的值 \"%2\" 不是有效的整数").arg(FDef.Name, v.toString()));
    return out.toInt();
}

qint64 TDataField::AsLargeInt() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    QVariant out;
    if (!ConvertToKind(v, TFieldKind::LargeInt, out))
        throw EQxError(QStringLiteral("字段 %1 的值 \"%2\" 不是有效的整数").arg(FDef.Name, v.toString()));
    return out.toLongLong();
}

double TDataField::AsFloat() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    QVariant out;
    if (!ConvertToKind(v, TFieldKind::Float, out))
        throw EQxError(QStringLiteral("字段 %1 的值 \"%2\" 不是有效的数值").arg(FDef.Name, v.toString()));
    return out.toDouble();
}

bool TDataField::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    QVariant out;
    if (!ConvertToKind(v, TFieldKind::Boolean, out))
        throw EQxError(QStringLiteral("字段 %1 的值 \"%2\" 不是有效的逻辑值").arg(FDef.Name, v.toString()));
    return out.toBool();
}

QDateTime TDataField::AsDateTime() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QDateTime();
    QVariant out;
    if (!ConvertToKind(v, TFieldKind::DateTime, out))
        throw EQxError(QStringLiteral("字段 %1 的值 \"%2\" 不是有效的日期").arg(FDef.Name, v.toString()));
    return out.toDateTime();
}

// Text gives its UTF-8 bytes. Other values follow QVariant's conversion, so the integer 12 gives
// the two characters "12", not its binary form.
QByteArray TDataField::AsBytes() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QByteArray();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString TDataField::FormatValue(const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return QString();
    const int id = v.metaType().id();
    // The format applies only to date, time and number types. Text and booleans fall through to
    // the plain forms below: with "0.00" set, the integer 5 is formatted, but the text "5" comes
    // back unchanged.
    if (!FDisplayFormat.isEmpty()) {
        if (id == QMetaType::QDateTime)
            return Fmt::FormatDateTime(FDisplayFormat, v.toDateTime());
        if (id == QMetaType::QDate)
            return Fmt::FormatDateTime(FDisplayFormat, v.toDate(), QTime(0, 0));
        // A bare time has no date to offer, so an invalid QDate is passed with it.
        if (id == QMetaType::QTime)
            return Fmt::FormatDateTime(FDisplayFormat, QDate(), v.toTime());
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return Fmt::FormatFloat(FDisplayFormat, v.toDouble());
    }
    switch (id) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
        return Fmt::FloatToStrGeneral(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Bytes in a Blob column show as a fixed marker; in a column of another kind they are read
        // as UTF-8 text.
        return FDef.Kind == TFieldKind::Blob ? QStringLiteral("(BLOB)") : QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString TDataField::DisplayText() const {
    return FormatValue(Value());
}

QString TDataField::ValueText() const {
    if (IsNull())
        return QString();
    if (IsDateKind(Kind())) {
        // A text in a date column that is no date is taken as it stands.
        QVariant at;
        // The time of day is dropped here even when it is not midnight, unlike in AsString.
        // Converting first also brings dates stored as text into the same form.
        if (ConvertToKind(Value(), TFieldKind::DateTime, at) && at.toDateTime().isValid())
            return at.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return AsString();
}

QString TDataField::EditText() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    const int id = v.metaType().id();
    if (id == QMetaType::QDateTime || id == QMetaType::QDate) {
        // Dates are edited in the display format when one is set, so that the text
        // fits an edit mask made for it ("9999-99-99 99:99").
        if (!FDisplayFormat.isEmpty())
            return FormatValue(v);
        return AsString();
    }
    // Numbers, times and text skip the display format, so that rounding or grouping meant for show
    // does not get into the edited value: under "0.00" a Double of 1.239 is displayed with two
    // decimals but edited in its general form.
    return AsString();
}
