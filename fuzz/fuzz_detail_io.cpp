// Random bytes through what a detail import reads from outside: as a text file
// (decoded, cut into lines, each line split and counted with the separators clerks
// choose) and as an .xlsx workbook. The splitter must agree with the column count it
// feeds the settings dialog; the workbook reader must read or refuse with a reason,
// within its limits, and every cell it reports must be inside the sheet.

#include "detail_io/utDelimitedText.h"
#include "detail_io/utSpreadsheet.h"
#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QStringList lines = DelimitedText::Lines(Gbk::DecodeText(bytes));
    for (const QString& separators : {QStringLiteral(","), QStringLiteral(",;"), QStringLiteral("\t ")}) {
        for (const QString& line : lines) {
            const QStringList columns = DelimitedText::Split(line, separators);
            const int count = DelimitedText::ColumnCount(line, separators);
            qsizetype found = 0;
            for (QChar c : line)
                found += separators.contains(c) ? 1 : 0;
            // Every separator ends a column and the rest is the last one; the count
            // leaves out only a blank last column.
            if (!line.isEmpty() && columns.size() != found + 1)
                __builtin_trap();
            if (count > columns.size() || count < columns.size() - 1)
                __builtin_trap();
            for (const QString& column : columns)
                if (column != column.trimmed())
                    __builtin_trap();
        }
    }

    try {
        const TSpreadsheet book = TSpreadsheet::ReadXlsx(bytes);
        for (int s = 0; s < book.SheetCount(); ++s) {
            const int rows = book.RowCount(s);
            if (rows < 0 || rows > TSpreadsheet::kMaxRows)
                __builtin_trap();
            const int before = book.RowsBeforeEmptyFirstCell(s);
            if (before < 0 || before > rows)
                __builtin_trap();
            if (!book.CellText(s, rows + 1, 1).isEmpty())
                __builtin_trap();
        }
    } catch (const EQxError& e) {
        if (e.Message().isEmpty())
            __builtin_trap();
    }
    return 0;
}
