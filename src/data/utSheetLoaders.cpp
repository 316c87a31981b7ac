#include "utSheetLoaders.h"

#include "dmDataMain.h"
#include "platform/qxError.h"
#include "utDataAccess.h"
#include "utDocSync.h"
#include "utSqlite.h"

namespace {

// "?,?,?" for the ids and their values; the same list may be needed twice.
struct TIdList {
    QString Marks;
    QVariantList Values;
    explicit TIdList(const QString& text) {
        const QList<qint64> ids = ParseIdList(text);
        Marks = Placeholders(int(ids.size()));
        Values = ToVariants(ids);
    }
};

QString GroupInfoTable(sqlite3* rec, int bizId) {
    return Sql::CheckedTable(rec, QStringLiteral("toBiz%1GroupInfo").arg(bizId), false);
}

} // namespace

TRecordsetArray LoadSheetData(const QString& sheetIds, int recId) {
    const TIdList ids(sheetIds);
    const QString sql =
        QStringLiteral(
            " SELECT InSheetOwner, InSheetPhyName, InSheetID, Max(ReadFlag1) as ReadFlag, "
            "Max(SeniorInFieldID) as InFieldID "
            " FROM (select distinct InSheetOwner, InSheetPhyName, InSheetID, 1 as ReadFlag1, "
            "SeniorInFieldID from vcInField where InSheetID in (%1) "
            " union "
            " select distinct SourceOwner, SourcePhyName, SourceSheetID, 0 as ReadFlag1, "
            "SeniorInFieldID from vcInField where InSheetID in (%1) and SourceSheetID is not null) "
            " GROUP BY InSheetOwner, InSheetPhyName, InSheetID ORDER BY InSheetID ")
            .arg(ids.Marks);
    TRecordsetArray result;
    TDataSetPtr tables = OpenMain(sql, ids.Values + ids.Values);
    result.Sets << tables;
    result.Sqls << sql;
    result.Params << ids.Values + ids.Values;
    sqlite3* rec = Sql::Handle(RecDb());
    // A table the report-data file cannot give rows of is left out of the list.
    TSuspendEvents quiet(*tables);
    tables->First();
    while (!tables->Eof()) {
        TDataSetPtr rows;
        QString rowSql;
        try {
            const QString table = Sql::CheckedTable(rec, tables->FieldByName("InSheetPhyName").AsString());
            rowSql = QStringLiteral("select * from %1 where RecID = ?").arg(Sql::QuoteName(table));
            rows = OpenRec(rowSql, {recId});
        } catch (const EQxError&) {
            rows = nullptr;
        }
        if (!rows) {
            tables->Delete();
            continue;
        }
        result.Sets << rows;
        result.Sqls << rowSql;
        result.Params << QVariantList{recId};
        tables->Next();
    }
    tables->AcceptChanges();
    tables->First();
    return result;
}

void SaveSheetData(const QList<TDataSetPtr>& sets, int inSheetId, int recId) {
    ApplyRecordsets(sets, RecDb());
    SyncDocumentsFromSheet(inSheetId, recId);
}

TDataSetPtr LoadDictionaryTable(const QString& qualifiedName) {
    const int dot = qualifiedName.indexOf(u'.');
    const QString name = dot < 0 ? qualifiedName : qualifiedName.mid(dot + 1);
    try {
        const QString table = Sql::CheckedTable(Sql::Handle(MainDb()), name.trimmed());
        return OpenMain(QStringLiteral("select * from ") + Sql::QuoteName(table));
    } catch (const EQxError&) {
        return TDataSet::CreateInMemory({});
    }
}

namespace {

QString FieldValueText(sqlite3* rec, int inFieldId, int recId) {
    const TDataSetPtr field = OpenMain(
        QStringLiteral(
            "select InSheetPhyName, InFieldName, SeniorInFieldID from vcInField where InFieldID = ?"),
        {inFieldId});
    if (field->IsEmpty())
        return QString();
    if (const TDataField& senior = field->FieldByName(QStringLiteral("SeniorInFieldID"));
        !senior.IsNull() && senior.AsInteger() != 0)
        return QString();
    const QString table =
        Sql::FindTable(rec, field->FieldByName(QStringLiteral("InSheetPhyName")).AsString(), false);
    if (table.isEmpty())
        return QString();
    const QString column =
        Sql::CheckedColumn(rec, table, field->FieldByName(QStringLiteral("InFieldName")).AsString());
    bool numbered = false;
    for (const Sql::TColumnInfo& c : Sql::TableColumns(rec, table))
        numbered = numbered || c.Name.compare(QLatin1String("DetailNum1"), Qt::CaseInsensitive) == 0;
    const TDataSetPtr row =
        OpenRec(QStringLiteral("select %1 from %2 where RecID = ?%3")
                    .arg(Sql::QuoteName(column), Sql::QuoteName(table),
                         numbered ? QStringLiteral(" order by DetailNum1 desc limit 1") : QString()),
                {recId});
    return row->IsEmpty() ? QString() : row->Field(0)->ValueText();
}

} // namespace

QStringList LoadFieldValues(const QList<int>& inFieldIds, int recId) {
    QStringList values;
    // Without a data module or an open case file every value is empty.
    const TDataMain* dm = TDataMain::Instance();
    sqlite3* rec = dm && dm->RecConn().isOpen() ? Sql::Handle(dm->RecConn()) : nullptr;
    for (const int id : inFieldIds) {
        QString text;
        if (rec) {
            try {
                text = FieldValueText(rec, id, recId);
            } catch (const EQxError&) {
                // A field the file cannot answer for has no value.
            }
        }
        values << text;
    }
    return values;
}

TDataSetPtr OpenRecRecordset(const QString& sql, const QVariantList& params) {
    return OpenRec(sql, params);
}

TDataSetPtr LoadPhrases(int bizId) {
    return OpenMain(QStringLiteral("select PhraseID, PhraseCode, PhraseContent, BizID, DisplayOrder "
                                   " from tcPhrase  where BizID = ?"),
                    {bizId});
}

TDataSetPtr LoadListTable(const QString& tableName) {
    const QString table = Sql::CheckedTable(Sql::Handle(MainDb()), tableName.trimmed());
    return OpenMain(QStringLiteral("select *  from %1 order by OrderID").arg(Sql::QuoteName(table)));
}

TDataSetPtr LoadBizSheets(int bizId) {
    return OpenMain(
        QStringLiteral(
            " select a.InSheetID, a.InSheetName, a.InSheetTypeID, 2 as InSecurityID, "
            " 0 as IsSysSheet, 0 as MutexID from tcInSheet a where exists (select b.InSheetID from "
            "tcBizInSheet b where  b.InSheetID=a.InSheetID and b.BizID = ?) order by "
            "a.DisplayOrder,a.InSheetID"),
        {bizId});
}

TDataSetPtr LoadSheetFields(int inSheetId) {
    return OpenMain(
        QStringLiteral(
            " select InFieldID, InSheetID, InFieldName, InFieldDescription, InFieldTypeID, "
            " InFieldTypeIntInfo, InFieldTypeCharInfo, SeniorInFieldID, DataTypeID, "
            " case when (cast(ifnull(InFieldProperty, 0) as integer) / 512) % 2 = 1 then 0 else 1 end as "
            "IfNULL, "
            " InFieldDefault, ListTypeContent, UpdateField, 0 as CoreUnique, "
            " 0 as CheckField, 0 as RelUpdateField, 1 as FieldWrite, 1 as FieldReWrite, "
            " case when (cast(ifnull(InFieldProperty, 0) as integer) / 1024) % 2 = 0 then 2 else 1 end as "
            "InSecurityID, "
            " InSheetPhyName, SourcePhyName, SourceSheetID, SourceFieldName, SourceFieldTypeID, "
            " InFieldProperty,AppendOperationInfo from vcInField where InSheetID = ? order by InFieldID"),
        {inSheetId});
}

TDataSetPtr LoadSheetDesigns(int bizId, const QString& sheetIds) {
    const TIdList ids(sheetIds);
    if (!ids.Values.isEmpty())
        return OpenMain(
            QStringLiteral(" select * from tcInSheetDesign Where InSheetID in ( %1 ) ").arg(ids.Marks),
            ids.Values);
    return OpenMain(QStringLiteral(" select * from tcInSheetDesign where InSheetID in (select InSheetID from "
                                   "tcBizInSheet where BizID = ?)"),
                    {bizId});
}

TDataSetPtr LoadSortStrings(const QString& sheetIds) {
    const TIdList ids(sheetIds);
    const QString order = QStringLiteral(
        "case when (cast(ifnull(InFieldProperty, 0) as integer) / 8192) % 2 = 1 then 1 else 0 end");
    const QString sorts = QStringLiteral("(cast(ifnull(InFieldProperty, 0) as integer) / 4096) % 2 = 1");
    const QString sql =
        QStringLiteral(" select InSheetPhyName,InFieldName,orderValue from "
                       "  (select distinct InSheetPhyName,InFieldName, %1 as orderValue "
                       "  from vcInField where InSheetID in (%2) and InFieldTypeID "
                       " not in(102,108,115,116,162,165) and %3 "
                       " union "
                       " select distinct SourcePhyName,InFieldName, %1 as orderValue "
                       " from vcInField where InSheetID in (%2) and SourceSheetID is not null "
                       " and %3) order by InSheetPhyName")
            .arg(order, ids.Marks, sorts);
    TDataSetPtr rows = OpenMain(sql, ids.Values + ids.Values);
    TDataSetPtr result = TDataSet::CreateInMemory(
        {TFieldDef::Make(QStringLiteral("InSheetPhyName"), TFieldKind::WideString, 2000),
         TFieldDef::Make(QStringLiteral("SortString"), TFieldKind::WideString, 2000)});
    QString table;
    QString sort;
    auto flush = [&] {
        if (table.isEmpty() && sort.isEmpty())
            return;
        result->Append();
        result->FieldByName(QStringLiteral("InSheetPhyName")).SetValue(table);
        result->FieldByName(QStringLiteral("SortString")).SetValue(sort);
        result->Post();
    };
    bool first = true;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        const QString entry =
            rows->FieldByName(QStringLiteral("InFieldName")).AsString() +
            (rows->FieldByName(QStringLiteral("orderValue")).AsInteger() == 1 ? QStringLiteral(" DESC")
                                                                              : QStringLiteral(" ASC"));
        if (first || name != table) {
            if (!first)
                flush();
            first = false;
            table = name;
            sort = entry;
        } else {
            sort += u',' + entry;
        }
    }
    if (!first)
        flush();
    result->AcceptChanges();
    result->First();
    return result;
}

TDataSetPtr LoadLinkedFields(const QString& sheetIds) {
    const TIdList ids(sheetIds);
    return OpenMain(
        QStringLiteral(" select m.*, n.InSheetPhyName as MainPhySheetName from "
                       " (select a.InFieldID, a.InSheetID, a.SeniorInFieldID, "
                       "  ifnull(a.InSheetPhyName, '') as PhySheetName, "
                       "  ifnull(b.InSheetPhyName, '') as SeniorPhySheetName "
                       " from vcInField a left join vcInField b on a.SeniorInFieldID = b.InFieldID "
                       " where a.InFieldTypeID = 102 and a.InSheetID in (%1)) m, "
                       " tcInSheet n where m.InSheetID = n.InSheetID and (n.InSheetTypeID = 2 or "
                       "n.InSheetTypeID = 3) ")
            .arg(ids.Marks),
        ids.Values);
}

TDataSetPtr LoadGroups(int bizId) {
    return OpenMain(QStringLiteral("select GroupID,GroupName,SeniorGroupID,displayorder,GroupTypeID, "
                                   "GroupProperty,AddRecordHint from TcInSheetGroup where BizID=? Order By "
                                   "DisplayOrder "),
                    {bizId});
}

TDataSetPtr LoadGroupSheets(int bizId) {
    return OpenMain(
        QStringLiteral("select a.* from tcInsheetGroupDetail a,tcInsheetGroup b where a.groupid = "
                       "b.groupid and b.bizid=? order by a.InsheetId"),
        {bizId});
}

TDataSetPtr LoadGroupDisplayFields(int bizId) {
    return OpenMain(QStringLiteral("select c.*,a.SeniorInFieldID,a.InFieldDescription,b.InSheetName, "
                                   "a.InSheetID,a.InFieldName,b.InSheetPhyName from "
                                   " TcInField a,TcInSheet b,TcGroupDisplayField c,TcInSheetGroup d "
                                   " where a.InSheetID=b.InSheetID and c.InFieldID=a.InFieldID and "
                                   "c.GroupID=d.GroupID and d.BizID=? Order By c.DisplayOrder"),
                    {bizId});
}

TDataSetPtr LoadGroupInfo(int bizId, int recId) {
    sqlite3* rec = Sql::Handle(RecDb());
    const QString table = GroupInfoTable(rec, bizId);
    return OpenRec(QStringLiteral("select *  from %1  where RecID = ?  order by GroupID,DetailNum1 ")
                       .arg(Sql::QuoteName(table)),
                   {recId});
}

void AddGroupRecord(int bizId, int recId, int groupId, int detailNum1, int groupSeniorId,
                    const QString& recordGuid) {
    sqlite3* rec = Sql::Handle(RecDb());
    const QString table = GroupInfoTable(rec, bizId);
    TSqlStatement q(rec, QStringLiteral("Insert into %1(RecID,GroupID,DetailNum1,GroupSeniorID,RecordGUID)"
                                        "Values(?,?,?,?,?)")
                             .arg(Sql::QuoteName(table)));
    q.BindAll({recId, groupId, detailNum1, groupSeniorId, recordGuid});
    q.Run();
}

void DeleteGroupRecord(int bizId, int recId, int groupId, int number, int selector) {
    sqlite3* rec = Sql::Handle(RecDb());
    const QString table = GroupInfoTable(rec, bizId);
    DeleteGroupDocuments(bizId, recId, groupId, number, selector);
    const QString sql =
        selector == -1 ? QStringLiteral("Delete from %1 where RecID=? and GroupID=? and  DetailNum1=?")
                       : QStringLiteral("Delete from %1 where RecID=? and GroupID=? and  GroupSeniorID=?");
    TSqlStatement q(rec, sql.arg(Sql::QuoteName(table)));
    q.BindAll({recId, groupId, number});
    q.Run();
}

TBizGroups LoadBizGroups(const QString& bizIds) {
    TBizGroups result;
    try {
        result.Groups = OpenMain(QStringLiteral("select * from vcReceiveGroupExpand "));
    } catch (const EQxError&) {
        result.Groups = nullptr;
    }
    try {
        const TIdList ids(bizIds);
        result.Members = OpenMain(
            QStringLiteral("select * from vcReceiveGroupBiz where BizID in (%1)").arg(ids.Marks), ids.Values);
    } catch (const EQxError&) {
        result.Members = nullptr;
    }
    return result;
}
