#pragma once

#include "data/utFieldKindCodes.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class TCustomField;
class TSheetData;
class ISheetController;
class TRecItem;

// Tags of the commands that fields and sheets switch on and off in the case window.
enum TSheetCommand {
    cmdSaveSheet = 1000,
    cmdSaveAll = 1001,
    cmdPhrases = 1002,
    // Of field kinds that are registered but not built here: their bar items stay hidden.
    cmdDocCode = 1031,
    cmdClearDocCode = 1032,
    cmdSign = 1101,
    cmdClearSign = 1102,
    cmdChooseFile = 1181,
    cmdClearFile = 1182,
};

// What fields and sheet data see of the sheet that owns them. The sheet of the case
// window implements it; tests use a small stand-in.
class ISheetHost {
public:
    virtual ~ISheetHost() = default;

    virtual ISheetController* Controller() const = 0;
    virtual int InSheetID() const = 0;
    virtual QString SheetName() const = 0;
    // 1 and 200 ordinary, 2 versioned, 3 multi-record.
    virtual int SheetTypeID() const = 0;
    // The whole sheet is read-only.
    virtual bool IsReadOnly() const = 0;
    // The current record may be edited (versioned sheets: only the newest version).
    virtual bool IsEditable() const = 0;
    virtual void SetEditable(bool editable) = 0;
    // Colours of the controls of read-only fields.
    virtual QColor FieldBackColor() const = 0;
    virtual QColor FieldForeColor() const = 0;
    // The case shown (RecID).
    virtual int RecID() const = 0;

    // The sheet's fields in loading order.
    virtual int FieldCount() const = 0;
    virtual TCustomField* Field(int index) const = 0;

    virtual void MarkModified(bool modified) = 0;
    // The validation message of the sheet (empty when everything is filled in).
    virtual QString Validate() = 0;
    // Saves the sheet; returns the status text (empty when saved).
    virtual QString SaveChecked() = 0;
    // Appends a row to the sheet's main table; with a group senior id >= 0 the row
    // belongs to that group record and is posted.
    virtual void AppendGroupRecord(int groupSeniorId) = 0;
    // Recalculates the fields of an UpdateField list ("id=sheet;id=sheet").
    virtual void RecalculateList(bool mainRecord, const QString& list) = 0;
    // Hands an operation to the fields of a list ("id=sheet;id=sheet").
    virtual void DispatchOperation(const QString& name, const QString& list, const QVariant& value) = 0;
    // Values kept before an insert and written into the new row after it.
    virtual QStringList& CarryNames() = 0;
    virtual QVariantList& CarryValues() = 0;

    // The index of the field with the InFieldID, or -1.
    int FieldByID(int id) const;
    // The index of the field named so (without regard to case), or -1.
    int FieldIndexByName(const QString& name) const;
    TCustomField* FindFieldByID(int id) const {
        const int i = FieldByID(id);
        return i < 0 ? nullptr : Field(i);
    }
};

// What fields and sheet data see of the sheet controller: the tables of the case,
// the loaded sheets and the commands of the window.
class ISheetController {
public:
    virtual ~ISheetController() = default;

    virtual int SheetDataCount() const = 0;
    virtual TSheetData* SheetData(int index) const = 0;
    // The sheets in list order (sheets not loaded yet have no fields).
    virtual int SheetCount() const = 0;
    virtual ISheetHost* Sheet(int index) const = 0;
    // Enables or disables a command of the window and gives it its handler.
    virtual void SetCommand(int tag, bool visible, std::function<void()> handler, bool enabled) = 0;
    // Opens the phrase picker for a field.
    virtual void ShowPhrases(TCustomField* field) = 0;
    // The case shown and the clerk working on it, when the controller knows them.
    virtual const TRecItem* CaseItem() const { return nullptr; }
    virtual int CaseUserID() const { return 0; }

    // The index of the sheet data of a physical table (exact comparison), or -1.
    int SheetDataIndexByName(const QString& physicalName) const;
    TSheetData* SheetDataByName(const QString& physicalName) const {
        const int i = SheetDataIndexByName(physicalName);
        return i < 0 ? nullptr : SheetData(i);
    }
    // The index of a sheet data in the list, or -1.
    int IndexOfSheetData(const TSheetData* data) const;
};
