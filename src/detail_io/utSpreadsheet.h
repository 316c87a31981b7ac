#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The cells of a workbook as text, read from an .xls file (through FreeXL) or an
// .xlsx file (the zip package's XML, read with libzip and QXmlStreamReader).
// Every cell is the text a clerk sees: strings as they stand, numbers in their
// shortest exact form, date cells as "yyyy-MM-dd" (with " HH:mm:ss" when they hold a
// time of day), times as "HH:mm:ss", booleans TRUE/FALSE, errors as their code.
// Rows and columns count from 1.
class TSpreadsheet {
public:
    // Reads the workbook; throws EQxError with a text naming the file and the reason
    // when it cannot. ".xls" files are read as the older binary format, every other
    // name as .xlsx.
    static TSpreadsheet Load(const QString& path);
    // The .xlsx reader over the bytes of a file; throws EQxError with the reason.
    static TSpreadsheet ReadXlsx(const QByteArray& bytes);
    // The .xls reader; throws EQxError with the reason.
    static TSpreadsheet ReadXls(const QString& path);

    int SheetCount() const { return int(FSheets.size()); }
    QStringList SheetNames() const;
    // The text of a cell; empty for an empty or missing cell or sheet.
    QString CellText(int sheet, int row, int col) const;
    // The last row holding a cell (0 for an empty sheet).
    int RowCount(int sheet) const;
    // The first row whose cell in column 1 is empty, minus one.
    int RowsBeforeEmptyFirstCell(int sheet) const;

    // What one workbook may hold before it is refused as damaged or hostile.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 16384;
    static constexpr qint64 kMaxCells = 5000000;

    struct TSheet {
        QString Name;
        QHash<quint64, QString> Cells; // (row << 16) | col
        int Rows = 0;
    };
    void AddSheet(TSheet sheet) { FSheets << std::move(sheet); }
    static quint64 Key(int row, int col) { return (quint64(row) << 16) | quint64(col); }

private:
    QList<TSheet> FSheets;
};

// Text of a spreadsheet number: whole numbers without a fraction, others in the
// shortest form that reads back to the same value, never in exponent notation for
// the sizes coordinates and areas have.
QString SpreadsheetNumberText(double value);
// Text of a date serial number of the 1900 date system (day 1 is 1900-01-01; the
// fraction is the time of day): "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", or "HH:mm:ss"
// for timeOnly. Empty when the number is no date.
QString SpreadsheetDateText(double serial, bool timeOnly = false);
