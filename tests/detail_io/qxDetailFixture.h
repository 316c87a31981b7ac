#pragma once

// A detail table of boundary points on a stand-in sheet: the detail field 界址点明细
// (kind 102) and the fields 点号 (DH), X坐标 (X, a number) and 备注 (BZ) of its table,
// and a field of another table that no import may offer.

#include "../sheets/qxSheetStandIn.h"

#include <QStringList>

struct TDetailFixture {
    TStandInController Controller;
    TStandInSheet* Sheet = nullptr;
    TSheetData* Rows = nullptr;
    TCustomField* Detail = nullptr;

    TDetailFixture() {
        Sheet = Controller.AddSheet(1);
        Rows = Controller.AddTable(QStringLiteral("JZD"),
                                   {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                    Col(QStringLiteral("DetailNum1"), TFieldKind::Integer),
                                    Col(QStringLiteral("SeniorDetailNum"), TFieldKind::Integer),
                                    Col(QStringLiteral("DH"), TFieldKind::WideString, 20),
                                    Col(QStringLiteral("X"), TFieldKind::Float),
                                    Col(QStringLiteral("BZ"), TFieldKind::WideString, 40)},
                                   {}, Sheet);
        // The field 宗地名称 belongs to this table and not to Rows, so an import that offered it would
        // list a column too many.
        TSheetData* main = Controller.AddTable(QStringLiteral("ZD"),
                                               {Col(QStringLiteral("RecID"), TFieldKind::Integer),
                                                Col(QStringLiteral("ZDMC"), TFieldKind::WideString, 40)},
                                               {{1, QStringLiteral("宗地")}}, Sheet);
        Describe(Sheet->AddField(1, QStringLiteral("ZDMC"), main), QStringLiteral("宗地名称"));
        Detail =
            Describe(Sheet->AddField(2, QStringLiteral("JZDMX"), Rows, 102), QStringLiteral("界址点明细"));
        Describe(Sheet->AddField(3, QStringLiteral("DH"), Rows), QStringLiteral("点号"));
        Describe(Sheet->AddField(4, QStringLiteral("X"), Rows, 101, 2), QStringLiteral("X坐标"));
        Describe(Sheet->AddField(5, QStringLiteral("BZ"), Rows), QStringLiteral("备注"));
    }

    static TCustomField* Describe(TCustomField* field, const QString& description) {
        // The field is handed back so that the call can wrap AddField and still yield the pointer
        // kept in Detail.
        field->InFieldDescription = description;
        return field;
    }

    // The rows of the table as "DH|X|BZ|DetailNum1".
    QStringList Values() const {
        QStringList list;
        TDataSet* ds = Rows->DataSet();
        for (int row = 0; row < ds->RecordCount(); ++row) {
            QStringList cells;
            for (const char* name : {"DH", "X", "BZ", "DetailNum1"}) {
                // Rows count from 0 here, and the column index is looked up by field name, so the
                // order of the table's columns does not matter.
                const QVariant v = ds->ValueAt(row, ds->FieldByName(QLatin1String(name)).Index());
                // A null cell becomes an empty text: a row with 2 in X, no BZ and number 2 reads
                // "J2|2||2".
                cells << (v.isNull() ? QString() : v.toString());
            }
            list << cells.join(u'|');
        }
        return list;
    }
};
