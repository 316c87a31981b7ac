/*
 * Implements the sheet and controller interfaces in memory, without a window or a database. The
 * controller owns the tables and the sheets; each sheet owns its fields and keeps a plain pointer
 * back to the controller. A recalculation or operation request is logged by the sheet, turned into
 * fields by the controller's list lookup and passed on to those fields, which may sit on other
 * sheets. Set up the controller first, then tables and sheets, then fields, because a field refers
 * to its table by index.
 */
#pragma once

// A stand-in for the sheet and the sheet controller of the case window: just what
// fields and sheet data call, recorded so that tests can look at it.

#include "data/utDataSet.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

class TStandInController;

class TStandInSheet : public ISheetHost {
public:
    TStandInSheet(TStandInController* controller, int id, int type = 1)
        : Id(id), Type(type), FController(controller) {}

    int Id;
    int Type;
    QString Name = QStringLiteral("测试表");
    bool ReadOnly = false;
    bool Editable = true;
    int Rec = 1;
    bool Modified = false;
    // Counts calls with false as well, so marking and then clearing leaves Modified false and this
    // at 2.
    int ModifiedCalls = 0;
    QString ValidateMessage;
    int Saves = 0;
    QStringList Recalculations; // "main|list"
    QStringList Dispatches;     // "name|list|value"
    QStringList Carry;
    QVariantList CarryVals;
    // Held by unique_ptr so that the pointers returned by AddField stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<TCustomField>> OwnedFields;
    TSheetData* MainData = nullptr; // for AppendGroupRecord
    int GroupAppends = 0;

    // A field of the class on a table of the controller, without loading from rows.
    template <class T = TCustomField>
    T* AddField(int id, const QString& name, TSheetData* data, int kind = 101, int dataType = 4,
                int senior = 0);

    // Defined below the controller class, since the conversion to ISheetController needs the
    // complete type.
    ISheetController* Controller() const override;
    int InSheetID() const override { return Id; }
    QString SheetName() const override { return Name; }
    int SheetTypeID() const override { return Type; }
    bool IsReadOnly() const override { return ReadOnly; }
    bool IsEditable() const override { return Editable; }
    void SetEditable(bool editable) override { Editable = editable; }
    QColor FieldBackColor() const override { return QColor(Qt::lightGray); }
    QColor FieldForeColor() const override { return QColor(Qt::darkBlue); }
    int RecID() const override { return Rec; }
    int FieldCount() const override { return int(OwnedFields.size()); }
    TCustomField* Field(int index) const override { return OwnedFields.at(size_t(index)).get(); }
    void MarkModified(bool modified) override {
        Modified = modified;
        ++ModifiedCalls;
    }
    QString Validate() override { return ValidateMessage; }
    // Does not consult Validate: a test that sets ValidateMessage still gets a counted save and an
    // empty string here.
    QString SaveChecked() override {
        ++Saves;
        return QString();
    }
    // The call is counted even without MainData. An ID of 0 or more posts the new record at once;
    // a negative one leaves it open for the caller to fill and post.
    void AppendGroupRecord(int groupSeniorId) override {
        ++GroupAppends;
        if (MainData && MainData->DataSet()) {
            MainData->DataSet()->Append();
            if (groupSeniorId >= 0)
                MainData->DataSet()->Post();
        }
    }
    void RecalculateList(bool mainRecord, const QString& list) override;
    void DispatchOperation(const QString& name, const QString& list, const QVariant& value) override;
    QStringList& CarryNames() override { return Carry; }
    QVariantList& CarryValues() override { return CarryVals; }

private:
    TStandInController* FController;
};

class TStandInController : public ISheetController {
public:
    // Declared before Sheets and therefore destroyed after it, so the tables still exist while
    // sheets and their fields are torn down.
    std::vector<std::unique_ptr<TSheetData>> Data;
    std::vector<std::unique_ptr<TStandInSheet>> Sheets;
    struct TCommand {
        int Tag;
        bool Enabled;
        std::function<void()> Handler;
    };
    // A log that only grows: setting a tag again adds another entry, and the lookups below search
    // from the end so that the latest one counts.
    QList<TCommand> Commands;
    QList<TCustomField*> PhraseCalls;

    // A table of the case with the given columns and rows (values by column order).
    TSheetData* AddTable(const QString& name, const QList<TFieldDef>& columns,
                         const QList<QVariantList>& rows = {}, ISheetHost* sheet = nullptr) {
        auto data = std::make_unique<TSheetData>();
        TDataSetPtr ds = TDataSet::CreateInMemory(columns);
        {
            TSuspendEvents quiet(*ds);
            for (const QVariantList& row : rows) {
                ds->Append();
                // Values go in by column index, so a row may be shorter than the column list,
                // which leaves the remaining columns unset, but not longer.
                for (int i = 0; i < row.size(); ++i)
                    ds->Field(i)->SetValue(row.at(i));
                ds->Post();
            }
            // Makes the loaded rows the unchanged starting state, so that a test sees just its own
            // edits as changes.
            ds->AcceptChanges();
            ds->First();
        }
        data->PhysicalName = name;
        data->SetRecordset(ds);
        data->InitKeyState(1);
        data->Sheet = sheet;
        Data.push_back(std::move(data));
        return Data.back().get();
    }
    TStandInSheet* AddSheet(int id, int type = 1) {
        Sheets.push_back(std::make_unique<TStandInSheet>(this, id, type));
        return Sheets.back().get();
    }
    TStandInSheet* SheetByID(int id) const {
        for (const auto& s : Sheets)
            if (s->Id == id)
                return s.get();
        return nullptr;
    }
    // The last state of a command (-1 when never set).
    int CommandState(int tag) const {
        for (qsizetype i = Commands.size() - 1; i >= 0; --i)
            if (Commands.at(i).Tag == tag)
                return Commands.at(i).Enabled ? 1 : 0;
        return -1;
    }
    // Gives an empty function for a tag that was never set; calling that throws
    // std::bad_function_call, so test it first.
    std::function<void()> CommandHandler(int tag) const {
        for (qsizetype i = Commands.size() - 1; i >= 0; --i)
            if (Commands.at(i).Tag == tag)
                return Commands.at(i).Handler;
        return nullptr;
    }

    int SheetDataCount() const override { return int(Data.size()); }
    TSheetData* SheetData(int index) const override { return Data.at(size_t(index)).get(); }
    int SheetCount() const override { return int(Sheets.size()); }
    ISheetHost* Sheet(int index) const override { return Sheets.at(size_t(index)).get(); }
    void SetCommand(int tag, bool, std::function<void()> handler, bool enabled) override {
        Commands.append({tag, enabled, std::move(handler)});
    }
    void ShowPhrases(TCustomField* field) override { PhraseCalls << field; }

    // "id=sheet;id=sheet" -> the fields, in order.
    QList<TCustomField*> ListedFields(const QString& list) const {
        QList<TCustomField*> fields;
        for (const QString& pair : list.split(u';', Qt::SkipEmptyParts)) {
            // For "5=1;bad;9=2" this looks up field 5 on sheet 1 and field 9 on sheet 2; "bad" has
            // no "=" and is dropped. Unknown sheets or fields are skipped too, while a pair listed
            // twice yields its field twice.
            const QStringList parts = pair.split(u'=');
            if (parts.size() != 2)
                continue;
            if (TStandInSheet* sheet = SheetByID(parts.at(1).trimmed().toInt()))
                if (TCustomField* f = sheet->FindFieldByID(parts.at(0).trimmed().toInt()))
                    fields << f;
        }
        return fields;
    }
};

inline ISheetController* TStandInSheet::Controller() const {
    return FController;
}

template <class T>
T* TStandInSheet::AddField(int id, const QString& name, TSheetData* data, int kind, int dataType,
                           int senior) {
    auto field = std::make_unique<T>();
    field->Sheet = this;
    field->InFieldID = id;
    field->InFieldName = name;
    field->InFieldTypeID = kind;
    field->DataTypeID = dataType;
    field->SeniorInFieldID = senior;
    field->InFieldDescription = name;
    // The table must have been added to this controller beforehand; a field without a table gets
    // -1.
    field->SetDataIndex(data ? FController->IndexOfSheetData(data) : -1);
    T* raw = field.get();
    OwnedFields.push_back(std::move(field));
    return raw;
}

inline void TStandInSheet::RecalculateList(bool mainRecord, const QString& list) {
    Recalculations << QStringLiteral("%1|%2").arg(mainRecord ? 1 : 0).arg(list);
    // The flag is true for a field without a senior whatever mainRecord says. With mainRecord
    // false, a field whose senior is 7 gets false.
    for (TCustomField* f : FController->ListedFields(list))
        f->Calculate(f->SeniorInFieldID < 1 || mainRecord);
}

inline void TStandInSheet::DispatchOperation(const QString& name, const QString& list,
                                             const QVariant& value) {
    // The log holds the value as text, but the fields receive the original QVariant. Passing all
    // three strings to one arg call keeps a "%2" inside a name from being replaced.
    Dispatches << QStringLiteral("%1|%2|%3").arg(name, list, value.toString());
    for (TCustomField* f : FController->ListedFields(list))
        f->HandleOperation(name, value);
}

// Column definitions.
inline TFieldDef Col(const QString& name, TFieldKind kind, int size = 0, int scale = 0) {
    TFieldDef d = TFieldDef::Make(name, kind, size, scale);
    if (kind == TFieldKind::Bcd) {
        d.Precision = 18;
        d.Scale = scale;
    }
    return d;
}
