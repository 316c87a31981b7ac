#pragma once

#include "data/utFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

// The definition of one data-set column: what the database declares for it and where
// it comes from. Definitions are shared by the clones of a data set.
struct TFieldDef {
    QString Name;
    TFieldKind Kind = TFieldKind::Unknown;
    int Size = 0;      // text: bytes in the GBK code page (0 = no limit); integers: bytes
    int Precision = 0; // numeric digits of a BCD column
    int Scale = 0;     // decimal places of a BCD column
    bool Required = false;
    bool FixedChar = false;
    bool InPrimaryKey = false;
    QString BaseTable;  // the table the column was read from; empty for expressions
    QString BaseColumn; // its name there

    static TFieldDef Make(const QString& name, TFieldKind kind, int size = 0, int scale = 0);
    static TFieldDef FromDeclared(const QString& name, const QString& declaredType);
};

// One column of a data set as its users see it: the definition plus the settings the
// sheets give it (read-only flag, label, tag, edit mask, display format, change
// handler) and access to the value of the current row.
class TDataField {
public:
    using TChangeEvent = std::function<void(TDataField&)>;

    TDataField(TDataSet& dataSet, int index, const TFieldDef& def);

    TDataSet& DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const TFieldDef& Def() const { return FDef; }
    const QString& FieldName() const { return FDef.Name; }
    TFieldKind Kind() const { return FDef.Kind; }
    int Size() const { return FDef.Size; }
    int Precision() const { return FDef.Precision; }
    int Scale() const { return FDef.Scale; }
    bool Required() const { return FDef.Required; }
    bool IsTextField() const { return IsTextKind(FDef.Kind); }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The caption of the column; the field name until one is set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FDef.Name : FDisplayLabel; }
    void SetDisplayLabel(const QString& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // Edit mask in the stored layouts' form ("9999-99-99"; see platform/utEditMask.h).
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value);
    // Display format: a date-time pattern ("yyyy-MM-dd hh:mm") or a number pattern ("0.00").
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& value);
    // Shown as a grid column.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    // Called after every change of the value (unless the data set's events are suspended).
    TChangeEvent OnChange;

    // The value in the current row (the edit buffer while editing); null without a row.
    QVariant Value() const;
    // Stores a value in the current row, converted to the column kind. Throws EQxError
    // when the data set is not editing, the column is read-only, or the value does not
    // fit the kind.
    void SetValue(const QVariant& value);
    // The value the row had when it was read or last applied.
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& value) { SetValue(value); }
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value) { SetValue(value); }

    // The value as shown: through the display format when there is one.
    QString DisplayText() const;
    // The value as edited in a text control: dates in the display format's date and
    // time parts, numbers without grouping.
    QString EditText() const;
    // The text of any value of this column, formatted as DisplayText does.
    QString FormatValue(const QVariant& value) const;
    // The value as calculations and templates take it: empty for null, dates as
    // "yyyy-MM-dd", anything else in its plain text form.
    QString ValueText() const;

private:
    friend class TDataSet;
    void Redefine(int index, const TFieldDef& def);
    void NotifyLayout();

    TDataSet& FDataSet;
    int FIndex;
    TFieldDef FDef;
    bool FReadOnly = false;
    QString FDisplayLabel;
    int FTag = 0;
    QString FEditMask;
    QString FDisplayFormat;
    bool FVisible = true;
};
