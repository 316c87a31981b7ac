#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TCustomField;
class TDataSet;
class ISheetHost;

// The field classes by name (FieldClassName below). Registration happens once at program start
// (RegisterFieldClasses) and is undone at the end.
class TFieldClassRegistry {
public:
    using TFactory = std::function<TCustomField*(QObject* parent)>;

    static TFieldClassRegistry& Instance();
    void Register(const QString& className, TFactory factory);
    void Unregister(const QString& className);
    bool IsRegistered(const QString& className) const;
    // A field of the class, or null when the class is not registered.
    TCustomField* Create(const QString& className, QObject* parent = nullptr) const;
    QStringList ClassNames() const;

private:
    QList<QPair<QString, TFactory>> FClasses;
};

// Registers the 31 field classes (TCustomField, the kinds and the classes kept only
// by name).
void RegisterFieldClasses();
void UnregisterFieldClasses();
// The names of the 31 field classes.
QStringList FieldClassNames();

// The class name of the sheet field kind for a field type code and data type:
// 101 with data type 8 TImageField, 104 TNumCalField, 105 TFunCalField,
// 106 TStrCalField, 108 TBrowseField, 109 TCopyField, 113 TSysDateField,
// 115 TBrowseDetailField, 118 TFileField, 123 TCheckField, 124 TDicTableField,
// 160 TImpDocCheckField, 161 TImpDocPropertyField, anything else TCustomField.
QString FieldClassName(int fieldTypeId, int dataTypeId);

// Kinds created as plain fields when the controller runs in its restricted mode 2.
bool IsRestrictedKind(int fieldTypeId);
// The class of a field: FieldClassName, or TCustomField for the restricted kinds in
// mode 2.
QString FieldClassFor(int fieldTypeId, int dataTypeId, int controllerMode);
// A new field of the right class (a plain TCustomField when the class is unknown).
TCustomField* CreateSheetField(int fieldTypeId, int dataTypeId, int controllerMode,
                               QObject* parent = nullptr);

// Gives a field what a row of LoadSheetFields configures, in the order that
// matters: table and source names, the table (SetDataIndex), ids and kind,
// description, property bits, visibility, read-only (before the kind's parameters,
// which may change it), IntInfo before CharInfo, UpdateField, default, pick list,
// required flag, the five flags, senior field and append operations. The field must
// already have its Sheet and InFieldName.
void LoadFieldFromRow(TCustomField& field, const TDataSet& row, bool sheetReadOnly);
