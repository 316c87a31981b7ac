/*
 * Turns field definitions into live sheet fields: CreateSheetField picks a class name from the
 * kind, data type and controller mode and has TFieldClassRegistry build the object, and
 * LoadFieldFromRow fills a field from a definition row. The registry is one shared list of name
 * and factory pairs, filled from the fixed table in FieldClasses. FieldClassName does not consult
 * the registry, so the names it returns have to match entries there; a name without an entry ends
 * as a plain TCustomField.
 */
#include "utFieldFactory.h"

#include "data/utDataSet.h"
#include "data/utFieldKindCodes.h"
#include "data/utSheetLoaders.h"
#include "sheets/fields/utBrowseFields.h"
#include "sheets/fields/utCalcFields.h"
#include "sheets/fields/utDicTableField.h"
#include "sheets/fields/utFileField.h"
#include "sheets/fields/utImageField.h"
#include "sheets/fields/utRegisteredFields.h"
#include "sheets/fields/utSheetHost.h"
#include "sheets/fields/utStateFields.h"

TFieldClassRegistry& TFieldClassRegistry::Instance() {
    static TFieldClassRegistry registry;
    return registry;
}

// Removing the old entry first keeps names unique without regard to case, so the latest factory
// wins and moves to the end of the list.
void TFieldClassRegistry::Register(const QString& className, TFactory factory) {
    Unregister(className);
    FClasses.append({className, std::move(factory)});
}

void TFieldClassRegistry::Unregister(const QString& className) {
    for (qsizetype i = 0; i < FClasses.size(); ++i)
        if (FClasses.at(i).first.compare(className, Qt::CaseInsensitive) == 0) {
            // Names are unique, so one removal is enough; returning at once also avoids going on
            // with an index that the removal has shifted.
            FClasses.removeAt(i);
            return;
        }
}

bool TFieldClassRegistry::IsRegistered(const QString& className) const {
    for (const auto& c : FClasses)
        if (c.first.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The parent goes to the factory unchanged. An unknown name gives null, which CreateSheetField
// replaces by a TCustomField.
TCustomField* TFieldClassRegistry::Create(const QString& className, QObject* parent) const {
    for (const auto& c : FClasses)
        if (c.first.compare(className, Qt::CaseInsensitive) == 0)
            return c.second(parent);
    return nullptr;
}

QStringList TFieldClassRegistry::ClassNames() const {
    QStringList names;
    for (const auto& c : FClasses)
        names << c.first;
    return names;
}

namespace {

template <class T>
TFieldClassRegistry::TFactory Make() {
    return [](QObject* parent) -> TCustomField* {
        return new T(parent);
    };
}

struct TFieldClass {
    const char* Name;
    TFieldClassRegistry::TFactory Factory;
};

const std::vector<TFieldClass>& FieldClasses() {
    static const std::vector<TFieldClass> classes = {
        {"TCustomField", Make<TCustomField>()},
        {"TCommonField", Make<TCommonField>()},
        {"TNumCalField", Make<TNumCalField>()},
        {"TFunCalField", Make<TFunCalField>()},
        {"TStrCalField", Make<TStrCalField>()},
        {"TBrowseField", Make<TBrowseField>()},
        {"TCopyField", Make<TCopyField>()},
        {"TCheckField", Make<TCheckField>()},
        {"TSignField", Make<TSignField>()},
        {"TAutoSignField", Make<TAutoSignField>()},
        {"TPicSignField", Make<TPicSignField>()},
        {"TComplexField", Make<TComplexField>()},
        {"TSysDateField", Make<TSysDateField>()},
        {"TCalDateField", Make<TCalDateField>()},
        {"TDicTableField", Make<TDicTableField>()},
        {"TImageField", Make<TImageField>()},
        {"TSignDateField", Make<TSignDateField>()},
        {"TSignHumanIDField", Make<TSignHumanIDField>()},
        {"THWSignField", Make<THWSignField>()},
        {"TBrowseDetailField", Make<TBrowseDetailField>()},
        {"TDocCodeField", Make<TDocCodeField>()},
        {"TDocCodeTypeField", Make<TDocCodeTypeField>()},
        {"TDocCodeIndexField", Make<TDocCodeIndexField>()},
        {"TDocCodeGroupField", Make<TDocCodeGroupField>()},
        {"TDocCodeNumField", Make<TDocCodeNumField>()},
        {"TDocCodeDateField", Make<TDocCodeDateField>()},
        {"TImpDocCheckField", Make<TImpDocCheckField>()},
        {"TImpDocPropertyField", Make<TImpDocPropertyField>()},
        {"TFileField", Make<TFileField>()},
        {"TDicTableIndexField", Make<TDicTableIndexField>()},
        {"TDicTableNameField", Make<TDicTableNameField>()},
    };
    return classes;
}

// A column that the row lacks gives an invalid variant, which the helpers below treat like NULL:
// Text turns it into an empty string, Int into 0 and Flag into its default.
QVariant Value(const TDataSet& row, const char* name) {
    const TDataField* f = row.FindField(QLatin1String(name));
    return f ? f->Value() : QVariant();
}

QString Text(const TDataSet& row, const char* name) {
    const QVariant v = Value(row, name);
    return v.isNull() ? QString() : v.toString();
}

int Int(const TDataSet& row, const char* name) {
    return Value(row, name).toInt();
}

bool Flag(const TDataSet& row, const char* name, bool defaultValue) {
    const QVariant v = Value(row, name);
    return v.isNull() ? defaultValue : v.toInt() != 0;
}

} // namespace

QStringList FieldClassNames() {
    QStringList names;
    for (const TFieldClass& c : FieldClasses())
        names << QLatin1String(c.Name);
    return names;
}

void RegisterFieldClasses() {
    // The program's date and time formats ("yyyy-MM-dd", "yyyy'年'M'月'd'日'",
    // "HH:mm:ss") are fixed by TFormatSettings::Program() and never follow the desktop.
    for (const TFieldClass& c : FieldClasses())
        TFieldClassRegistry::Instance().Register(QLatin1String(c.Name), c.Factory);
}

// Removal goes by name: a factory that replaced a standard one under the same name goes too, while
// classes with other names stay.
void UnregisterFieldClasses() {
    for (const TFieldClass& c : FieldClasses())
        TFieldClassRegistry::Instance().Unregister(QLatin1String(c.Name));
}

// Kinds without a case of their own fall back to TCustomField. The data type matters for fkPlain
// alone, where 8 selects TImageField.
QString FieldClassName(int fieldTypeId, int dataTypeId) {
    switch (fieldTypeId) {
    case fkPlain:
        return dataTypeId == 8 ? QStringLiteral("TImageField") : QStringLiteral("TCustomField");
    case fkNumCalc:
        return QStringLiteral("TNumCalField");
    case fkFunCalc:
        return QStringLiteral("TFunCalField");
    case fkStrCalc:
        return QStringLiteral("TStrCalField");
    case fkBrowse:
        return QStringLiteral("TBrowseField");
    case fkCopy:
        return QStringLiteral("TCopyField");
    case fkSysDate:
        return QStringLiteral("TSysDateField");
    case fkBrowseDetail:
        return QStringLiteral("TBrowseDetailField");
    case fkFile:
        return QStringLiteral("TFileField");
    case fkCheck:
        return QStringLiteral("TCheckField");
    case fkDicTable:
        return QStringLiteral("TDicTableField");
    case fkImpDocCheck:
        return QStringLiteral("TImpDocCheckField");
    case fkImpDocProperty:
        return QStringLiteral("TImpDocPropertyField");
    default:
        return QStringLiteral("TCustomField");
    }
}

bool IsRestrictedKind(int fieldTypeId) {
    switch (fieldTypeId) {
    case 103:
    case 110:
    case 112:
    case 113:
    case 114:
    case 133:
    case 1006:
    case 1007:
        return true;
    default:
        return false;
    }
}

// The mode check has to come before the kind is mapped: kind 103 gives TCustomField in mode 2,
// whatever class it has in other modes.
QString FieldClassFor(int fieldTypeId, int dataTypeId, int controllerMode) {
    if (controllerMode == 2 && IsRestrictedKind(fieldTypeId))
        return QStringLiteral("TCustomField");
    return FieldClassName(fieldTypeId, dataTypeId);
}

TCustomField* CreateSheetField(int fieldTypeId, int dataTypeId, int controllerMode, QObject* parent) {
    TFieldClassRegistry& registry = TFieldClassRegistry::Instance();
    // Only a completely empty registry is filled here; with even one class registered, the list is
    // used as it stands.
    if (registry.ClassNames().isEmpty())
        RegisterFieldClasses();
    TCustomField* field = registry.Create(FieldClassFor(fieldTypeId, dataTypeId, controllerMode), parent);
    // The fallback gives callers a field even when the class has been unregistered.
    return field ? field : new TCustomField(parent);
}

void LoadFieldFromRow(TCustomField& field, const TDataSet& row, bool sheetReadOnly) {
    field.InSheetPhyName = Text(row, "InSheetPhyName");
    field.SourcePhyName = Text(row, "SourcePhyName");
    field.SourceSheetID = Int(row, "SourceSheetID");
    field.SourceFieldName = Text(row, "SourceFieldName");
    field.SourceFieldTypeID = Int(row, "SourceFieldTypeID");
    ISheetController* controller = field.Controller();
    // The index is looked up by InSheetPhyName, which is therefore set first; without a controller
    // it is -1.
    field.SetDataIndex(controller ? controller->SheetDataIndexByName(field.InSheetPhyName) : -1);
    field.InFieldID = Int(row, "InFieldID");
    field.InFieldTypeID = Int(row, "InFieldTypeID");
    field.DataTypeID = Int(row, "DataTypeID");
    field.SetDescription(Text(row, "InFieldDescription"));
    field.InFieldProperty = Int(row, "InFieldProperty");
    // Security 0 hides the field, 2 makes it writable and any other value shows it read-only; NULL
    // counts as 0. A read-only sheet overrides this, so a field with security 2 is then visible
    // but locked.
    const int security = Int(row, "InSecurityID");
    field.Visible = security != 0;
    field.SetReadOnly(sheetReadOnly ? true : security != 2);
    field.SetIntInfo(Int(row, "InFieldTypeIntInfo"));
    // For a TDicTableField this call parses the definition and loads the dictionary, so filling
    // the field also reads that table.
    field.SetCharInfo(Text(row, "InFieldTypeCharInfo"));
    field.UpdateField = Text(row, "UpdateField");
    // The raw variant is passed, so a NULL default stays distinct from 0 or an empty text.
    field.ApplyDefault(Value(row, "InFieldDefault"));
    field.ListTypeContent = Text(row, "ListTypeContent");
    field.IfNull = Int(row, "IfNULL") == 1;
    field.CoreUnique = Flag(row, "CoreUnique", false);
    field.CheckField = Flag(row, "CheckField", false);
    field.RelUpdateField = Flag(row, "RelUpdateField", false);
    // A missing or NULL flag allows writing here, while the three flags above take it as false.
    field.FieldWrite = Flag(row, "FieldWrite", true);
    field.FieldReWrite = Flag(row, "FieldReWrite", true);
    field.SeniorInFieldID = Int(row, "SeniorInFieldID");
    field.AppendOperationInfo = Text(row, "AppendOperationInfo");
}
