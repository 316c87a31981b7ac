#pragma once

#include "data/utDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Loaders and writers of the sheet side: sheets, fields, layouts, groups, phrases,
// dictionaries, sort strings and the case's sheet tables. Each returns detached data
// sets with exactly the columns the callers read (names and order as listed per
// loader). Lists of ids arrive as text and are checked to be integers; table and
// column names that come from the configuration are checked against the database
// and quoted. Failures raise EQxError unless a loader says otherwise.

// Several data sets with the statements that produced them (same index).
struct TRecordsetArray {
    QList<TDataSetPtr> Sets;
    QStringList Sqls;
    QList<QVariantList> Params;
};

// The case's rows of every table the sheets write or read ("101,102"). Sets[0] is
// the table list (InSheetOwner, InSheetPhyName, InSheetID, ReadFlag, InFieldID;
// ReadFlag 1 = written by the sheets, 0 = read by their copy fields), without the
// tables that cannot be read from the report-data file; Sets[k] (k >= 1) holds the
// rows "select * from <table> where RecID = ?" of the k-th listed table.
TRecordsetArray LoadSheetData(const QString& sheetIds, int recId);
// Writes the sheet's data sets in one transaction, then brings the case's document
// list in step with the sheet (SyncDocumentsFromSheet).
void SaveSheetData(const QList<TDataSetPtr>& sets, int inSheetId, int recId);

// Rows of a dictionary table of the configuration ("owner.table": the part after the
// first "."); an empty data set when the table cannot be read.
TDataSetPtr LoadDictionaryTable(const QString& qualifiedName);
// The values of fields (InFieldIDs) of a case as calculations take them (see
// TDataField::ValueText), read from the report-data file: the case's row of each
// field's table, the newest row of a table kept in versions or records. A field that
// is not configured, a missing table, column or row, and a column of a detail table
// (no one value) give an empty text. One text per id, in the order of the ids.
QStringList LoadFieldValues(const QList<int>& inFieldIds, int recId);
// A statement on the report-data file.
TDataSetPtr OpenRecRecordset(const QString& sql, const QVariantList& params = {});
// PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder of a business type.
TDataSetPtr LoadPhrases(int bizId);
// Every column of a list table of the configuration, ordered by OrderID.
TDataSetPtr LoadListTable(const QString& tableName);

// InSheetID, InSheetName, InSheetTypeID, InSecurityID (2), IsSysSheet (0), MutexID (0)
// of the business type's sheets, by DisplayOrder and InSheetID.
TDataSetPtr LoadBizSheets(int bizId);
// InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID,
// InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, IfNULL,
// InFieldDefault, ListTypeContent, UpdateField, CoreUnique, CheckField,
// RelUpdateField, FieldWrite, FieldReWrite, InSecurityID, InSheetPhyName,
// SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, InFieldProperty,
// AppendOperationInfo. IfNULL is 0 when property bit 512 is set (required), else 1;
// InSecurityID is 1 when bit 1024 is set (read-only), else 2.
TDataSetPtr LoadSheetFields(int inSheetId);
// Every column of tcInSheetDesign for the listed sheets, or (empty list) for the
// sheets of the business type.
TDataSetPtr LoadSheetDesigns(int bizId, const QString& sheetIds);
// In memory: (InSheetPhyName, SortString) per table that has sort fields, the sort
// string being "Field ASC,Other DESC" (property bits 4096 and 8192). Empty when no
// field of the sheets sorts.
TDataSetPtr LoadSortStrings(const QString& sheetIds);
// InFieldID, InSheetID, SeniorInFieldID, PhySheetName, SeniorPhySheetName,
// MainPhySheetName of the detail-table fields (kind 102) of versioned and
// multi-record sheets ("101;102" or "101,102").
TDataSetPtr LoadLinkedFields(const QString& sheetIds);

// GroupID, GroupName, SeniorGroupID, displayorder, GroupTypeID, GroupProperty,
// AddRecordHint of the business type's sheet groups, by DisplayOrder.
TDataSetPtr LoadGroups(int bizId);
// Every column of tcInsheetGroupDetail for the business type's groups, by InSheetID.
TDataSetPtr LoadGroupSheets(int bizId);
// The columns of TcGroupDisplayField, then SeniorInFieldID, InFieldDescription,
// InSheetName, InSheetID, InFieldName, InSheetPhyName; by the display order.
TDataSetPtr LoadGroupDisplayFields(int bizId);
// Every column of toBiz<BizID>GroupInfo for the case, by GroupID and DetailNum1.
TDataSetPtr LoadGroupInfo(int bizId, int recId);
void AddGroupRecord(int bizId, int recId, int groupId, int detailNum1, int groupSeniorId,
                    const QString& recordGuid);
// Removes the documents of the group record(s) (selector -1: the record numbered
// `number`; otherwise the records whose GroupSeniorID is `number`), then the
// group record rows themselves.
void DeleteGroupRecord(int bizId, int recId, int groupId, int number, int selector);

// Business groups (every column of vcReceiveGroupExpand) and their members (every
// column of vcReceiveGroupBiz for the listed business types); an element is null
// when its statement fails.
struct TBizGroups {
    TDataSetPtr Groups;
    TDataSetPtr Members;
};
TBizGroups LoadBizGroups(const QString& bizIds);
