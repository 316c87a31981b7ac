// Validation and saving of a sheet: the required fields and document names, the files
// of file fields, and the write of all the sheet's tables in one transaction.

#include "data/dmDataMain.h"
#include "data/utDataAccess.h"
#include "data/utDataSet.h"
#include "data/utDocSync.h"
#include "data/utFileUtils.h"
#include "data/utSqlite.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utFileField.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utStateFields.h"

#include <QApplication>
#include <QSet>
#include <functional>
#include <sqlite3.h>

namespace {

// Whether the clerk can see the field on the sheet: its own control, the grid of its
// detail table, or a grid over its table. A sheet without a host (no layout) shows
// nothing to judge by, and every field counts as shown.
bool IsShown(const TInSheet& sheet, const TCustomField* f) {
    if (!sheet.Host)
        return true;
    if (!f->Visible)
        return false;
    if (f->Control)
        return true;
    if (f->SeniorInFieldID > 0)
        if (const TCustomField* detail = sheet.FindFieldByID(f->SeniorInFieldID); detail && detail->Control)
            return true;
    const TSheetData* table = f->SheetDataOf();
    for (QWidget* grid : sheet.Host->findChildren<QWidget*>())
        if (qobject_cast<Layout::TDBGrid*>(grid) && table && ControlDataSource(grid) == table->DataSource())
            return true;
    return false;
}

bool EmptyValue(const QVariant& value) {
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// The marker FileMap gives a row that had no file before.
const QString kNewRowMark = QStringLiteral("A@#$%");

// What the files of the file fields need once the tables are written: replaced files
// to delete and the fields' bookkeeping to update. Nothing is deleted before the
// write succeeded, so a failed save keeps every file the case still names.
struct TFilePlan {
    QString Folder;
    QStringList Delete;
    QList<std::function<void()>> Done;
};

void CopyIntoCaseFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty() || !CopyIntoFolder(FileFieldTempFolder(), folder, name))
        throw EQxError(QStringLiteral("文件“%1”不能复制到案卷的文件夹中").arg(name));
}

TFilePlan SettleFiles(const QList<TCustomField*>& fields) {
    TFilePlan plan;
    plan.Folder = CaseDocumentFolder();
    for (TCustomField* field : fields) {
        auto* file = qobject_cast<TFileField*>(field);
        if (!file || !file->GetField())
            continue;
        if (file->SeniorInFieldID == 0) {
            if (!file->FileChanged)
                continue;
            const QString name = SafeStoredName(file->StoredName);
            if (!name.isEmpty())
                CopyIntoCaseFolder(plan.Folder, name);
            const QString old = SafeStoredName(file->OldStoredName);
            if (!old.isEmpty() && old != name)
                plan.Delete << old;
            QPointer<TFileField> self(file);
            plan.Done << [self] {
                if (!self)
                    return;
                self->FileChanged = false;
                self->OldStoredName.clear();
            };
            continue;
        }
        QStringList settled;
        bool changed = false;
        for (const QString& entry : file->FileMap) {
            const QString oldName = TFileField::MapName(entry);
            const QString newName = TFileField::MapValue(entry);
            if (oldName == newName) {
                settled << entry;
                continue;
            }
            changed = true;
            const QString name = SafeStoredName(newName);
            if (!name.isEmpty())
                CopyIntoCaseFolder(plan.Folder, name);
            const QString old = oldName.startsWith(kNewRowMark) ? QString() : SafeStoredName(oldName);
            if (!old.isEmpty() && old != name)
                plan.Delete << old;
            if (!name.isEmpty())
                settled << name + u'=' + name;
        }
        if (changed) {
            QPointer<TFileField> self(file);
            plan.Done << [self, settled] {
                if (self)
                    self->FileMap = settled;
            };
        }
    }
    return plan;
}

// The sheet's tables and the case's document list in one transaction: either all of
// it is written or none of it (the data sets then keep their pending changes). True
// when the write is final; false when it is part of a larger transaction of the caller
// (group records), which may still be rolled back.
bool WriteSheetTables(const QList<TDataSetPtr>& sets, int inSheetId, int recId) {
    const QSqlDatabase rec = RecDb();
    const bool final = !rec.isOpen() || sqlite3_get_autocommit(Sql::Handle(rec)) != 0;
    ApplyRecordsets(sets, rec, [inSheetId, recId] { SyncDocumentsFromSheet(inSheetId, recId); });
    return final;
}

} // namespace

// ---- validation --------------------------------------------------------------------

QString TInSheet::Validate() {
    QStringList missing;    // descriptions of required fields left empty, each once
    QStringList unstorable; // required fields whose column the case file lacks
    QSet<const TCustomField*> listed;
    QString duplicate;
    TSheetData* main = MainSheetData();
    for (TSheetData* table : SheetDatas()) {
        TDataSet* ds = table->DataSet();
        if (!ds || !ds->Active())
            continue;
        ds->StoreControlValues();
        const bool scroll = table->ScrollEventsEnabled();
        table->EnableScrollEvents(false);
        // The main table (and any other single-row table) is checked on its current
        // row, a detail table on every row it shows.
        const bool everyRow = table != main && !table->DetailFieldName.isEmpty();
        QList<QPair<const TCustomField*, int>> required;
        QList<int> nameColumns;
        for (const TCustomField* f : FFields) {
            if (!f || f->SheetDataOf() != table)
                continue;
            const TDataField* column = ds->FindField(f->InFieldName);
            // A field the clerk cannot see is never asked for (a damaged or incomplete
            // layout must not make the case unsaveable).
            const bool asked = !f->IfNull && !f->ReadOnly && IsShown(*this, f);
            if (!column) {
                // A required value that cannot be stored is not quietly left out.
                if (asked && f->ColumnMissing())
                    unstorable << QStringLiteral("表单[%1]的字段“%2”不能保存：报件文件的表“%3”中没有列“%4”，"
                                                 "请与软件供应者联系")
                                      .arg(SheetName(), f->InFieldDescription, f->InSheetPhyName,
                                           f->InFieldName);
                continue;
            }
            if (asked)
                required << qMakePair(f, column->Index());
            if (auto* property = qobject_cast<const TImpDocPropertyField*>(f);
                property &&
                property->DocColumn.compare(QLatin1String("ImpDocName"), Qt::CaseInsensitive) == 0)
                nameColumns << column->Index();
        }
        QList<int> rows;
        if (everyRow) {
            for (int r = 0; r < ds->RecordCount(); ++r)
                rows << r;
        } else {
            rows << (ds->IsEmpty() ? -1 : ds->CurrentIndex());
        }
        for (const auto& [field, column] : required) {
            if (listed.contains(field))
                continue;
            for (int row : rows) {
                const QVariant value = row < 0 ? QVariant() : ds->ValueAt(row, column);
                if (EmptyValue(value)) {
                    missing << field->InFieldDescription;
                    listed.insert(field);
                    break;
                }
            }
        }
        if (everyRow && duplicate.isEmpty()) {
            for (int column : nameColumns) {
                QStringList names;
                for (int row : rows) {
                    const QVariant value = ds->ValueAt(row, column);
                    // A row without a name names no document.
                    if (!EmptyValue(value))
                        names << value.toString();
                }
                names.sort();
                for (int i = 1; i < names.size(); ++i)
                    if (names.at(i) == names.at(i - 1)) {
                        duplicate =
                            QStringLiteral("表单[") + SheetName() + QStringLiteral("]填写的要件名称有重复！");
                        break;
                    }
                if (!duplicate.isEmpty())
                    break;
            }
        }
        table->EnableScrollEvents(scroll);
    }
    QString message;
    if (!missing.isEmpty())
        message = QStringLiteral("表单[") + SheetName() + QStringLiteral("]的字段：“") +
                  missing.join(QStringLiteral("，")) + QStringLiteral("”不能为空");
    if (!duplicate.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + duplicate;
    for (const QString& line : unstorable)
        message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    return message;
}

// ---- saving ------------------------------------------------------------------------

void TInSheet::WriteTables() {
    TWaitCursor wait;
    // What other sheets hold now goes into the values taken from them.
    RecalculateFromOtherSheets();

    const QList<TSheetData*> tables = SheetDatas();
    FWriteFailed = false;
    TFilePlan files;
    try {
        files = SettleFiles(FFields);
    } catch (const EQxError&) {
        // The case's document folder cannot take the file: as much a place that cannot
        // be written as the case file itself.
        FWriteFailed = true;
        throw;
    }
    QList<TDataSetPtr> sets;
    for (TSheetData* table : tables) {
        TDataSet* ds = table->DataSet();
        if (!ds || !ds->Active())
            continue;
        // A row that cannot be posted (its values do not fit) was reported already.
        if (!ds->CheckBrowseMode())
            throw EQxError(QStringLiteral("表单[%1]中有不能保存的数据，请修改后再存盘").arg(SheetName()));
        sets << table->DataSetPtr();
    }
    bool final = false;
    try {
        final = WriteSheetTables(sets, InSheetID(), RecID());
    } catch (const EQxError& e) {
        FWriteFailed = true;
        const QString obstacle =
            TDataMain::Instance() ? TDataMain::Instance()->RecWriteObstacle() : QString();
        throw EQxError((obstacle.isEmpty() ? QStringLiteral("写入报件文件时出错。") : obstacle) +
                       QStringLiteral("\n原因：") + e.Message());
    }

    // Replaced files go only once nothing can bring back the rows naming them; inside
    // a larger transaction they stay (a spare file is better than a missing one).
    if (final)
        for (const QString& name : files.Delete)
            DeleteFileIn(files.Folder, name);
    for (const auto& done : files.Done)
        done();
    MarkModified(false);
    for (TSheetData* table : tables)
        table->Open();
    if (TSheetData* main = MainSheetData())
        main->Empty = false;
    if (OnAfterSave)
        OnAfterSave(this);
}

QString TInSheet::SaveWithMessage() {
    FWriteFailed = false;
    try {
        WriteTables();
    } catch (const EQxError& e) {
        const QString message = QStringLiteral("表单[%1]保存失败：%2").arg(SheetName(), e.Message());
        if (FWriteFailed && OnWriteFailed)
            OnWriteFailed(this, message);
        else
            ShowError(message);
        return message;
    }
    return QString();
}

QString TInSheet::SaveChecked() {
    return SaveWithMessage();
}

void TInSheet::Save() {
    SaveWithMessage();
}
