/*
 * Reads a workbook into lists of sheets whose cells are plain text, and turns spreadsheet numbers
 * and date serials into that text. Load picks the reader by the file's suffix and puts the file
 * name in front of whatever reason the reader throws. ReadXls walks all sheets through FreeXL,
 * stores non-empty cells alone and converts their 0-based positions to the 1-based ones used by
 * CellText and RowCount. A book is returned complete or not at all, since errors that stop the
 * reading are thrown as EQxError.
 */
#include "utSpreadsheet.h"

#include "platform/qxError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <freexl.h>

QStringList TSpreadsheet::SheetNames() const {
    QStringList names;
    for (const TSheet& sheet : FSheets)
        names << sheet.Name;
    return names;
}

QString TSpreadsheet::CellText(int sheet, int row, int col) const {
    // The column limit matters for the key, which has 16 bits for the column: Key(1, 65537) equals
    // Key(1, 1), so a column that large would answer with another cell's text.
    if (sheet < 0 || sheet >= FSheets.size() || row < 1 || col < 1 || col > kMaxCols)
        return QString();
    return FSheets.at(sheet).Cells.value(Key(row, col));
}

int TSpreadsheet::RowCount(int sheet) const {
    return sheet < 0 || sheet >= FSheets.size() ? 0 : FSheets.at(sheet).Rows;
}

// A gap in column 1 ends the count even when rows follow: with rows 1 to 4 filled, row 5 blank and
// row 6 filled the answer is 4.
int TSpreadsheet::RowsBeforeEmptyFirstCell(int sheet) const {
    int row = 1;
    while (row <= RowCount(sheet) && !CellText(sheet, row, 1).isEmpty())
        ++row;
    return row - 1;
}

TSpreadsheet TSpreadsheet::Load(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    try {
        if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
            return ReadXls(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EQxError(file.errorString());
        const QByteArray bytes = file.readAll();
        // readAll returns what it got before a failure, so the error state has to be asked for
        // separately.
        if (file.error() != QFileDevice::NoError)
            throw EQxError(file.errorString());
        return ReadXlsx(bytes);
    } catch (const EQxError& e) {
        // The readers throw the bare reason; the file name is added here, once for both formats.
        throw EQxError(QStringLiteral("不能读取Excel文件%1：%2").arg(shown, e.Message()));
    }
}

namespace {

QString FreeXlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("不是Excel 97-2003格式(.xls)的文件，或文件已损坏");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有工作簿");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件的字符集不能识别");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已严重损坏");
    default:
        return QStringLiteral("文件已损坏或格式不能识别（错误%1）").arg(code);
    }
}

// Closes the FreeXL handle however the reading ends.
struct TFreeXlHandle {
    const void* Handle = nullptr;
    ~TFreeXlHandle() {
        if (Handle)
            freexl_close(Handle);
    }
};

} // namespace

TSpreadsheet TSpreadsheet::ReadXls(const QString& path) {
    TFreeXlHandle xls;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &xls.Handle);
    if (rc != FREEXL_OK)
        throw EQxError(FreeXlReason(rc));
    unsigned int info = 0;
    // Asked before any sheet is read, so that a protected file gets its own message.
    if (freexl_get_info(xls.Handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        throw EQxError(QStringLiteral("文件设有密码保护"));
    unsigned int sheets = 0;
    rc = freexl_get_info(xls.Handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK)
        throw EQxError(FreeXlReason(rc));
    TSpreadsheet book;
    qint64 cells = 0;
    // FreeXL takes the sheet index as an unsigned short, and the bound keeps the cast below from
    // wrapping round.
    for (unsigned int s = 0; s < sheets && s < 65536; ++s) {
        TSheet sheet;
        const char* sheetName = nullptr;
        if (freexl_get_worksheet_name(xls.Handle, (unsigned short)s, &sheetName) == FREEXL_OK && sheetName)
            sheet.Name = QString::fromUtf8(sheetName);
        if (sheet.Name.isEmpty())
            sheet.Name = QStringLiteral("Sheet%1").arg(s + 1);
        rc = freexl_select_active_worksheet(xls.Handle, (unsigned short)s);
        if (rc != FREEXL_OK)
            throw EQxError(FreeXlReason(rc));
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_worksheet_dimensions(xls.Handle, &rows, &cols);
        if (rc != FREEXL_OK)
            throw EQxError(FreeXlReason(rc));
        for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r) {
            for (unsigned short c = 0; c < cols && c < kMaxCols; ++c) {
                FreeXL_CellValue cell;
                // A cell that can't be read is left empty and doesn't stop the import of the
                // others.
                if (freexl_get_cell_value(xls.Handle, r, c, &cell) != FREEXL_OK)
                    continue;
                QString text;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = SpreadsheetNumberText(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // FreeXL delivers dates and times already as text, so they need no conversion from
                // a serial number.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
                    break;
                default:
                    break;
                }
                // Empty cells aren't stored, so blank rows at the end of a sheet don't count in
                // Rows.
                if (text.isEmpty())
                    continue;
                // The count runs over all sheets together, so the limit holds for the workbook and
                // not per sheet.
                if (++cells > kMaxCells)
                    throw EQxError(QStringLiteral("单元格太多"));
                sheet.Cells.insert(Key(int(r) + 1, int(c) + 1), text);
                // Rows are visited in ascending order, so the last assignment is the last row with
                // text.
                sheet.Rows = int(r) + 1;
            }
        }
        book.AddSheet(std::move(sheet));
    }
    return book;
}

QString SpreadsheetNumberText(double value) {
    if (!std::isfinite(value))
        return QString();
    // The size limit keeps the value well inside qint64, so the cast is exact: 12.0 becomes "12".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // The shortest form that reads back to the same value.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest form may use an exponent for small values. 0.000001234 comes as "1.234e-06", is
    // written again with 15 decimals as "0.000001234000000" and loses its trailing zeros.
    if (text.contains(u'e') && std::fabs(value) >= 1e-6 && std::fabs(value) < 1e15)
        text = QString::number(value, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return text;
}

QString SpreadsheetDateText(double serial, bool timeOnly) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) // up to 9999-12-31
        return QString();
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    // Rounding to whole seconds can reach a full day: 1.999999 gives 86400 seconds, which becomes
    // midnight of day 2, as QTime has no 24:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // The day part is dropped here, so 1.5 gives "12:00:00".
    if (timeOnly)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // Serial 60 is the 29th of February 1900 that the format counts although the day
    // never was; serials after it are one day ahead of the calendar.
    const QDate base(1899, 12, 31);
    // Serial 59 gives 1900-02-28 and 61 gives 1900-03-01, because one day less is added from 60
    // on.
    const QDate date = days < 60 ? base.addDays(days) : base.addDays(days - 1);
    // Midnight can't be told from a date without a time, so it is shown as the date alone;
    // 45000.75 gives "2023-03-15 18:00:00".
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}
