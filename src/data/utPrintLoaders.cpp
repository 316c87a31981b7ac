#include "utPrintLoaders.h"

#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "utDataAccess.h"
#include "utSqlite.h"

#include <QFileInfo>

TPrintData LoadPrintData(const QString& sheetIds, int recId) {
    QString list = sheetIds;
    list.replace(u';', u',');
    const QList<qint64> ids = ParseIdList(list);
    const QString marks = Placeholders(int(ids.size()));
    const QVariantList values = ToVariants(ids);
    TDataSetPtr tables = OpenMain(
        QStringLiteral(
            " select a.InSheetPhyName, a.InSheetID, a.InFieldID, b.InSheetName from "
            " (SELECT InSheetPhyName, InSheetID, Max(SeniorInFieldID) as InFieldID "
            " FROM (select distinct InSheetPhyName, InSheetID, SeniorInFieldID  from vcInField where "
            "InSheetID in (%1) "
            " union "
            " select distinct SourcePhyName, SourceSheetID, SeniorInFieldID from vcInField where InSheetID "
            "in (%1) and SourceSheetID is not null) "
            " group by InSheetPhyName, InSheetID) a , tcInSheet b where a.InSheetID = b.InSheetID "
            // Tables of one sheet in name order without regard to case, as the grouping
            // of the original database returned them: the sheet's own table before its
            // detail tables (tbX before TBXD…), which word-processor templates rely on.
            " order by a.InSheetID, a.InSheetPhyName collate nocase ")
            .arg(marks),
        values + values);
    sqlite3* rec = Sql::Handle(RecDb());
    TPrintData data;
    QStringList names;
    QStringList sheets;
    QStringList keys;
    for (tables->First(); !tables->Eof(); tables->Next()) {
        const QString phy = tables->FieldByName(QStringLiteral("InSheetPhyName")).AsString();
        const QString sql = QStringLiteral(" select * from %1 where RecID = ? ")
                                .arg(Sql::QuoteName(Sql::CheckedTable(rec, phy)));
        data.Sets << OpenRec(sql, {recId});
        data.Sqls << sql;
        names << phy;
        sheets << tables->FieldByName(QStringLiteral("InSheetName")).AsString();
        const quint32 sheet =
            quint32(tables->FieldByName(QStringLiteral("InSheetID")).AsLargeInt()) & 0xFFFFu;
        const quint32 field =
            quint32(tables->FieldByName(QStringLiteral("InFieldID")).AsLargeInt()) & 0xFFFFu;
        keys << QString::number(qint32((sheet << 16) | field));
    }
    data.PhyNames = names.isEmpty() ? QStringLiteral(";") : names.join(u';');
    data.SheetNames = sheets.isEmpty() ? QStringLiteral(";") : sheets.join(u';');
    data.Keys = keys.isEmpty() ? QStringLiteral(";") : keys.join(u';');
    return data;
}

TPrintFieldList LoadPrintFieldList(int inSheetId) {
    TDataSetPtr rows = OpenMain(QStringLiteral(" select InFieldName, InFieldDescription from tcInField where "
                                               "InSheetID = ?  and InFieldTypeID not in (?, ?, ?, ?, ?) "),
                                {inSheetId, 102, 115, 116, 162, 165});
    QStringList names;
    QStringList descriptions;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        names << rows->FieldByName(QStringLiteral("InFieldName")).AsString();
        descriptions << rows->FieldByName(QStringLiteral("InFieldDescription")).AsString();
    }
    return {names.join(u';'), descriptions.join(u';')};
}

TDataSetPtr LoadBizPrintSheets(int bizId) {
    return OpenMain(
        QStringLiteral(" select PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, "
                       " 2 as PrnSecurityID, 1 as DefaultPrnPages from tcPrnSheet   where BizID = ? "
                       " order by DisplayOrder "),
        {bizId});
}

TDataSetPtr LoadPrintDesigns(int bizId, const QString& prnSheetIds) {
    const QList<qint64> ids = ParseIdList(prnSheetIds);
    const QString base = QStringLiteral(
        " select a.PrnSheetID, a.FormTag, b.InSheetID as WordTag, a.Content, "
        "a.InSheetIDs, a.Property  from tcPrnSheetDesign a, tcPrnSheet b  where a.PrnSheetID = "
        "b.PrnSheetID ");
    if (!ids.isEmpty())
        return OpenMain(base +
                            QStringLiteral(" and b.PrnSheetID in ( %1 ) ").arg(Placeholders(int(ids.size()))),
                        ToVariants(ids));
    return OpenMain(base + QStringLiteral(" and b.BizID = ? "), {bizId});
}

std::optional<TSaveFileName> AskSaveFileName(int kind) {
    if (kind == 1) {
        const std::optional<QString> name =
            Prompter().InputBox(QStringLiteral("文件另存为"), QStringLiteral("文件名(*.pdf)："), QString());
        if (!name)
            return std::nullopt;
        return TSaveFileName{QString(), *name};
    }
    TFileDialogOptions options;
    options.Filter =
        kind == 0 ? QStringLiteral("Microsoft Word (*.doc)|*.doc") : QStringLiteral("图形文件 (*.jpg)|*.jpg");
    options.DefaultExt = kind == 0 ? QStringLiteral("doc") : QStringLiteral("jpg");
    const std::optional<QString> path = Prompter().SaveFileName(options);
    if (!path || path->isEmpty())
        return std::nullopt;
    const QFileInfo info(*path);
    return TSaveFileName{info.absolutePath(), info.fileName()};
}
