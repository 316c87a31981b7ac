#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class ISheetHost;
class ISheetController;
class TDataField;
class TDataSet;
class TSheetData;

// One configured field of an input sheet (a row of vcInField): which table and
// column hold its value, which layout control shows it, how it is checked and
// shown, which fields depend on it and how it is calculated. The base class is the
// plain field; the field kinds derive from it and override the virtual operations.
//
// A field never holds its table by pointer: DataIndex is the index of its sheet data
// in the controller, and the column is looked up by name whenever it is needed, so a
// table that is reopened or exchanged for another case is found again.
class TCustomField : public QObject {
    Q_OBJECT
public:
    explicit TCustomField(QObject* parent = nullptr);
    ~TCustomField() override;

    // ---- members, in the order of the configuration ---------------------------
    int InFieldID = 0;
    ISheetHost* Sheet = nullptr;
    int DataIndex = -1;
    QString InFieldName;
    QString InFieldDescription;
    int InFieldTypeID = 0;
    // 1 integer, 2 and 3 floating point (3 rounded to the column's scale), 6 date, 8 image.
    int DataTypeID = 0;
    int InFieldTypeIntInfo = 0;
    QString InFieldTypeCharInfo;
    int SeniorInFieldID = 0;
    QVariant DefaultValue;
    QPointer<QWidget> Control;
    QString DependsOn;   // ";"-separated InFieldIDs this field is calculated from
    QString UpdateField; // "id=sheet;id=sheet": fields recalculated after a change
    QString ListTypeContent;
    bool Visible = true;
    bool ReadOnly = false;
    bool IfNull = true;
    bool Tracking = false;
    bool PlainKind = true;
    bool Calculated = true;
    bool CoreUnique = false;
    bool CheckField = false;
    bool RelUpdateField = false;
    bool FieldWrite = true;
    bool FieldReWrite = true;
    QString InSheetPhyName;
    QString SourcePhyName;
    int SourceSheetID = 0;
    QString SourceFieldName;
    int SourceFieldTypeID = 0;
    int InFieldProperty = 0;
    QString AppendOperationInfo;

    // ---- the virtual operations -----------------------------------------------
    // Binds the layout control: events, visibility, read-only colours, date formats
    // and masks, pick lists.
    virtual void AttachControl(QWidget* control);
    virtual void SetDataIndex(int index);
    virtual void SetCharInfo(const QString& text);
    virtual void SetIntInfo(int value);
    // Stores ReadOnly and sets the column's read-only flag.
    virtual void SetReadOnly(bool flag);
    // The value as text: empty without a column or value, dates "yyyy-MM-dd".
    virtual QString GetDisplayText() const;
    virtual void ControlChange(QWidget* sender);
    virtual void ControlEnter(QWidget* sender);
    virtual void ControlExit(QWidget* sender);
    // A character typed (13 Enter, 22 Ctrl+V); true when it is swallowed.
    virtual bool ControlKeyPress(QWidget* sender, QChar key);
    // A key pressed (Qt key code and modifiers); true when it is handled here.
    virtual bool ControlKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift);
    virtual void ControlClick(QWidget* sender);
    virtual void ControlDblClick(QWidget* sender);
    virtual void GridMouseUp(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                             int y);
    // Recalculates the fields listed in UpdateField.
    virtual void NotifyDependents(bool mainRecord);
    // The base only marks the field calculated; mainRecord: the current row only,
    // else every row of the field's table.
    virtual void Calculate(bool mainRecord);
    // "UpdateField": stores the value in the column (read-only columns included).
    virtual void HandleOperation(const QString& name, const QVariant& value);
    // True for a calculation or copy that takes a value from another sheet: the
    // sheet recalculates it whenever it is shown or saved.
    virtual bool TakesFromOtherSheets() const { return false; }

    // ---- other operations -----------------------------------------------------
    // A column of the field's table (without regard to case), or null.
    TDataField* GetField(const QString& name) const;
    // The field's own column, or null.
    TDataField* GetField() const { return GetField(InFieldName); }
    // The field's table, or null (DataIndex -1 or no controller).
    TSheetData* SheetDataOf() const;
    // Whether fields of a kind keep their value in a column of their own table
    // (detail-table fields stand for a table, browse fields show another table's).
    static bool KindHasOwnColumn(int inFieldTypeId);
    // The configuration names a column that the field's table in the case file does
    // not have: the field can be neither filled in nor stored.
    bool ColumnMissing() const;
    // Why such a field cannot be filled in (the table and the column), for the clerk.
    QString ColumnMissingReason() const;
    TDataSet* DataSetOf() const;
    ISheetController* Controller() const;
    // The column's change handler: rounding, cutting to size, dependents, append
    // operations.
    void FieldChange(TDataField& column);
    // Runs AppendOperationInfo ("DicLinkage#…&UpdateFieldFromDic#…").
    void RunAppendOperations(const QString& eventName);
    // ids "5;7" -> list "5=text", "7=text" from the loaded sheets (own sheet first),
    // or from the data layer for fields of sheets that are not loaded.
    void ResolveReferences(const QString& ids, QStringList& list) const;
    void ApplyDefault(const QVariant& value);
    void SetDescription(const QString& text);
    void ClearValue();
    void ClearAndRecalculate();
    void SetTracking(bool on);
    void ShowPhrases();

    // The sheet's form: the control after this one in the tab order, or null.
    static QWidget* NextControl(QWidget* control);
    // True for memo and text columns of a size (the columns Chinese numerals go into).
    static bool IsTextColumn(const TDataField* column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The common write rule of calculated fields: written only when it differs from
    // the current value, the column made writable for the write; the sheet is marked
    // modified for a non-null value. False when nothing was written.
    bool WriteCalculated(const QVariant& value);
    // A calculation does nothing on a read-only field, without a column, or on a
    // detail table without rows.
    bool CalculationAllowed() const;
    // Runs work on the current row (mainRecord) or on every row of the field's table
    // with its controls disabled and the position kept.
    void ForEachRow(bool mainRecord, const std::function<void()>& work);
    // The writable column of the sheet (sheet editable, column not read-only).
    bool ColumnWritable() const;
    // Edit controls of fields whose value is a number.
    bool IsNumericField() const { return DataTypeID == 1 || DataTypeID == 2 || DataTypeID == 3; }
    // The field of a grid column, or null.
    TCustomField* GridColumnField(QWidget* grid) const;
    // The text of a column of the dictionary row of the current value; only
    // dictionary fields have one ("UpdateFieldFromDic").
    virtual bool DictionaryText(const QString& column, QString& text);

private:
    void InstallControlEvents(QWidget* control);
    bool RoundColumn(TDataField& column);
    void CutColumn(TDataField& column);
    bool PasteChineseNumeral(QWidget* sender, const QString& text);
    QPointer<QWidget> FGridEditor; // the grid's in-place editor that had the key
};

// Splits a text the way the platform's delimited lists do: at the delimiter and at
// blanks outside double quotes ("a""b" in quotes is a"b); a delimiter at the very end
// gives a last empty item.
QStringList SplitDelimited(const QString& text, QChar delimiter);

// Rounds half away from zero to the given number of decimals (the column's scale),
// as calculated and typed numbers of data type 3 are stored. Values whose scaled
// integer part does not fit 64 bits come back unchanged.
double RoundToScale(double value, int scale);
