#pragma once

#include "data/utDataSet.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The writer of formatted spreadsheet tables: a title over the columns, a table of a
// data set's rows with captions, merged ranges, widths, alignments and borders. It
// keeps the sheet in memory, as a spreadsheet program would, and writes an .xlsx
// workbook when it is shown (SetVisible) or saved (SaveAs).
//
// Rows and columns count from 1, as in the spreadsheet's own notation. Alignments
// take the spreadsheet's numbers: horizontal 1 general, 2 left, 3 centre, 4 right,
// 5 fill, 6 justify, 7 centre across the selection; vertical 1 top, 2 centre,
// 3 bottom, 4 justify, 5 distributed (the named constants -4131, -4108, -4152,
// -4160, -4107 are understood as well).
class TExcelOpt {
public:
    TExcelOpt();
    ~TExcelOpt();
    TExcelOpt(const TExcelOpt&) = delete;
    TExcelOpt& operator=(const TExcelOpt&) = delete;

    // Takes a cursor of its own over the data set's rows (filter and sort kept) and
    // the column list, entries "FieldName=Caption" (empty: every field under its
    // name). The caption names the workbook file. False when the workbook cannot be
    // made (no writable temporary folder).
    bool Open(const QString& caption, const TDataSet& dataSet, const QStringList& columns = {});
    // Column widths (10, 36 for text columns), then the title merged over rows 1–2 of
    // the table's width: 黑体 14, centred; row 1 is 160/7 points high.
    void WriteTitle(const QString& text);
    // Captions in startRow (at least 3), one row per data-set row below: centred,
    // thin borders, text wrapped; captions 黑体 10, data 宋体 10. Nothing when the
    // data set is empty.
    void WriteTable(int startRow);
    void MergeRange(int row1, int col1, int row2, int col2);
    // Rows and columns from A1 to the last cell holding a value or a format.
    void UsedSize(int& rows, int& cols) const;
    // "A1" notation: CellName(3, 28) is "AB3".
    static QString CellName(int row, int col);
    // Column letters alone: 1 "A", 27 "AA".
    static QString ColumnName(int col);
    // The general number format and the alignments for every cell of the range.
    void FormatRange(int row1, int col1, int row2, int col2, int horizontal, int vertical);
    // Text number format ("@") for every cell of the range, so that what was written
    // as text stays text.
    void SetTextFormat(int row1, int col1, int row2, int col2);
    void SetColumnWidth(int col, double width);
    void SetRowHeight(int row, double height);
    void SetCell(int row, int col, const QString& text);
    void SetCellNumber(int row, int col, double value);
    // The name of the sheet (default "Sheet1").
    void SetSheetName(const QString& name);
    // Shows the workbook: it is written to a file of its own in the temporary folder
    // and opened with the program the system associates with .xlsx files. False when
    // the file could not be written or opened (Error says which).
    bool SetVisible(bool visible);
    // Writes the workbook to the path (replacing a file there). False with Error set
    // when it cannot be written.
    bool SaveAs(const QString& path);
    // The file SetVisible wrote (empty before).
    const QString& FileName() const { return FFileName; }
    const QString& Error() const { return FError; }

    // What reads back a cell (tests and callers that check what they wrote).
    QString CellText(int row, int col) const;
    double ColumnWidth(int col) const { return FColumnWidths.value(col, 0); }

    // How a written workbook is shown; by default through the desktop's associated
    // program. Tests install their own. Returns the one it replaces.
    using TOpener = std::function<bool(const QString& path)>;
    static TOpener SetOpener(TOpener opener);

private:
    struct TCellFormat {
        QString FontName;
        double FontSize = 0;
        int Horizontal = 0; // 0 = not set
        int Vertical = 0;
        int Border = 0;
        bool Wrap = false;
        QString NumFormat; // "" = not set, "General", "@"
        QString Key() const;
    };
    struct TCell {
        bool HasValue = false;
        bool IsNumber = false;
        QString Text;
        double Number = 0;
        TCellFormat Format;
    };
    struct TRange {
        int Row1, Col1, Row2, Col2;
    };

    TCell& Cell(int row, int col);
    template <typename Change>
    void ForRange(int row1, int col1, int row2, int col2, Change change);
    // The columns of the table: field names and captions.
    QList<QPair<QString, QString>> TableColumns() const;
    bool Write(const QString& path);

    TDataSetPtr FData;
    QStringList FColumns;
    QString FCaption;
    QString FSheetName;
    QString FFileName;
    QString FError;
    bool FOpen = false;
    bool FShown = false;
    QMap<QPair<int, int>, TCell> FCells; // (row, col)
    QList<TRange> FMerged;
    QMap<int, double> FColumnWidths;
    QMap<int, double> FRowHeights;
};
