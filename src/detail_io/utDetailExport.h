#pragma once

#include <QList>
#include <QString>

class TDataSet;

// A column of a detail export: the grid's caption and the table column.
struct TExportColumn {
    QString Caption;
    QString FieldName;
};

// Writes the rows of a detail table (a cursor of its own: the table keeps its row)
// as delimited text: a line of the captions, then one line per row, every entry
// followed by the separator (so every line ends with it), lines ended by CR LF. The
// file is UTF-8 with a byte-order mark or GBK. Written under a temporary name and
// renamed; the reason when it cannot be written, else empty.
QString WriteDetailText(const TDataSet& rows, const QList<TExportColumn>& columns, const QString& separator,
                        bool utf8, const QString& path);

// Writes the rows as an .xlsx workbook: sheet "导出明细信息", captions in row 1, the
// rows below, every column 15 wide, the whole range aligned left and centred
// vertically and formatted as text. The reason when it cannot be written, else empty.
QString WriteDetailSpreadsheet(const TDataSet& rows, const QList<TExportColumn>& columns,
                               const QString& path);
