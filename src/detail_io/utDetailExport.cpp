/*
 * Writes a detail table as delimited text or as a workbook, the captions first and then the rows.
 * Both functions walk a clone of the data set from first to last row and look the columns up once,
 * before the loop. An inactive table still gives a file, with the captions alone.
 */
#include "utDetailExport.h"

#include "data/utDataSet.h"
#include "detail_io/utExcelOpt.h"
#include "platform/utGbk.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString WriteDetailText(const TDataSet& rows, const QList<TExportColumn>& columns, const QString& separator,
                        bool utf8, const QString& path) {
    QString text;
    for (const TExportColumn& c : columns)
        text += c.Caption + separator;
    text += QStringLiteral("\r\n");
    if (rows.Active()) {
        TDataSetPtr cursor = rows.Clone(true);
        QList<const TDataField*> fields;
        // A column the table lacks goes in as null, so the list keeps step with the captions and
        // its entries come out empty.
        for (const TExportColumn& c : columns)
            fields << cursor->FindField(c.FieldName);
        for (cursor->First(); !cursor->Eof(); cursor->Next()) {
            for (const TDataField* f : std::as_const(fields))
                text += (f ? f->AsString() : QString()) + separator;
            text += QStringLiteral("\r\n");
        }
    }
    // The results of write() are not looked at because QSaveFile remembers a write error and
    // commit() then fails, leaving an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (utf8)
        file.write("\xEF\xBB\xBF");
    file.write(utf8 ? text.toUtf8() : Gbk::Encode(text));
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString WriteDetailSpreadsheet(const TDataSet& rows, const QList<TExportColumn>& columns,
                               const QString& path) {
    TExcelOpt excel;
    QStringList list;
    for (const TExportColumn& c : columns)
        list << c.FieldName + u'=' + c.Caption;
    if (!excel.Open(QFileInfo(path).completeBaseName(), rows, list))
        return excel.Error();
    excel.SetSheetName(QStringLiteral("导出明细信息"));
    const int cols = int(columns.size());
    for (int c = 0; c < cols; ++c) {
        excel.SetCell(1, c + 1, columns.at(c).Caption);
        excel.SetColumnWidth(c + 1, 15);
    }
    // The last row used, at first the caption row; two data rows bring it to 3, and rows 1 to 3
    // are then formatted.
    int row = 1;
    if (rows.Active()) {
        TDataSetPtr cursor = rows.Clone(true);
        QList<const TDataField*> fields;
        for (const TExportColumn& c : columns)
            fields << cursor->FindField(c.FieldName);
        for (cursor->First(); !cursor->Eof(); cursor->Next()) {
            ++row;
            for (int c = 0; c < cols; ++c)
                if (const TDataField* f = fields.at(c); f && !f->IsNull())
                    excel.SetCell(row, c + 1, f->AsString());
        }
    }
    // Without columns the range would run from column 1 to column 0.
    if (cols > 0) {
        excel.FormatRange(1, 1, row, cols, 2, 2);
        excel.SetTextFormat(1, 1, row, cols);
    }
    if (!excel.SaveAs(path))
        return excel.Error();
    return QString();
}
