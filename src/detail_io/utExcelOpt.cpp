/*
 * Keeps one sheet as maps of cells, widths and heights plus a list of merged ranges, and turns
 * them into an .xlsx workbook through libxlsxwriter. Open clears that state, reserves a temporary
 * file and takes its own cursor over the data, so it comes before WriteTitle and WriteTable. The
 * title, table, merge and format calls change the maps alone; nothing reaches the disk until
 * SetVisible or SaveAs calls Write, which goes through the whole state afresh. Later calls
 * overwrite what earlier ones set on the same cells, so their order matters.
 */
#include "utExcelOpt.h"

#include "data/utFileUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>

#include <xlsxwriter.h>

namespace {

// The static is built on the first call and shared by all TExcelOpt objects, so replacing the
// function it refers to changes how each of them shows its workbook.
TExcelOpt::TOpener& Opener() {
    static TExcelOpt::TOpener opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// The spreadsheet's alignment numbers (and its named constants) to libxlsxwriter's.
uint8_t HorizontalAlign(int value) {
    switch (value) {
    case 2:
    case -4131:
        return LXW_ALIGN_LEFT;
    case 3:
    case -4108:
        return LXW_ALIGN_CENTER;
    case 4:
    case -4152:
        return LXW_ALIGN_RIGHT;
    case 5:
        return LXW_ALIGN_FILL;
    case 6:
    case -4130:
        return LXW_ALIGN_JUSTIFY;
    case 7:
        return LXW_ALIGN_CENTER_ACROSS;
    case -4117:
        return LXW_ALIGN_DISTRIBUTED;
    // Both 0 (not set) and 1 (general) end here. LXW_ALIGN_NONE is zero, so the test in Write
    // fails and the cell keeps the spreadsheet's default alignment.
    default:
        return LXW_ALIGN_NONE;
    }
}

// The small numbers mean something else here than in HorizontalAlign: 1 is a real alignment (top),
// 2 is centre and 3 is bottom, while horizontally 2 is left and 3 is centre. The constant -4108 is
// centre in both.
uint8_t VerticalAlign(int value) {
    switch (value) {
    case 1:
    case -4160:
        return LXW_ALIGN_VERTICAL_TOP;
    case 2:
    case -4108:
        return LXW_ALIGN_VERTICAL_CENTER;
    case 3:
    case -4107:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    case 4:
    case -4130:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case 5:
    case -4117:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE;
    }
}

// A name the file system takes for the workbook file.
QString FileStem(const QString& caption) {
    return FileNameFromText(caption, QStringLiteral("Book"), 60);
}

} // namespace

// Two formats with the same key share one workbook format in Write, so a new member of TCellFormat
// must be added here too, or cells differing just in that member would get the same look.
QString TExcelOpt::TCellFormat::Key() const {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(FontName)
        .arg(FontSize)
        .arg(Horizontal)
        .arg(Vertical)
        .arg(Border)
        .arg(Wrap)
        .arg(NumFormat);
}

TExcelOpt::TExcelOpt() = default;
TExcelOpt::~TExcelOpt() {
    // A workbook that was never shown leaves no file behind; a shown one is the user's.
    if (!FShown && !FFileName.isEmpty())
        QFile::remove(FFileName);
}

// The previous opener is handed back so that a caller can put it back afterwards with a second
// call.
TExcelOpt::TOpener TExcelOpt::SetOpener(TOpener opener) {
    TOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

bool TExcelOpt::Open(const QString& caption, const TDataSet& dataSet, const QStringList& columns) {
    FError.clear();
    FCells.clear();
    FMerged.clear();
    FColumnWidths.clear();
    FRowHeights.clear();
    FCaption = caption;
    FColumns = columns;
    // A reserved file that was not shown would be orphaned once FFileName is cleared, so it goes
    // first. A shown file stays, since the user may have it open.
    if (!FShown && !FFileName.isEmpty())
        QFile::remove(FFileName);
    FShown = false;
    FFileName.clear();
    FOpen = false;
    // The file the workbook will be shown from is reserved now, so that a temporary
    // folder that takes no file is found before anything is built.
    // Qt answers an empty path for a temporary folder that does not exist.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        FError = QStringLiteral("没有可用的临时文件夹");
        return false;
    }
    // Qt replaces XXXXXX with characters that make the name unique, so two workbooks with the same
    // caption don't collide.
    QTemporaryFile file(temp + u'/' + FileStem(caption) + QStringLiteral("_XXXXXX.xlsx"));
    // Without this the file would vanish when the local QTemporaryFile goes out of scope; from
    // here on its removal is up to this class.
    file.setAutoRemove(false);
    if (!file.open()) {
        FError = file.errorString();
        return false;
    }
    FFileName = file.fileName();
    file.close();
    try {
        // An inactive data set is no error: FData stays null, WriteTable then writes nothing, and
        // the sheet can still be filled with SetCell.
        FData = dataSet.Active() ? dataSet.Clone(true) : TDataSetPtr();
    } catch (const std::exception& e) {
        FError = QString::fromUtf8(e.what());
        // The file was reserved before the clone failed, so it is given back here and the object
        // is left with no file and not open.
        QFile::remove(FFileName);
        FFileName.clear();
        return false;
    }
    FOpen = true;
    return true;
}

// The order of this list is the column order of the sheet. An entry is split at its first equals
// sign, so "AREA=Size=m2" gives the field AREA and the caption "Size=m2"; an entry without one
// serves as both field name and caption.
QList<QPair<QString, QString>> TExcelOpt::TableColumns() const {
    QList<QPair<QString, QString>> list;
    if (!FColumns.isEmpty()) {
        for (const QString& entry : FColumns) {
            const int eq = entry.indexOf(u'=');
            if (eq < 0)
                list << qMakePair(entry, entry);
            else
                list << qMakePair(entry.left(eq), entry.mid(eq + 1));
        }
    } else if (FData) {
        for (int i = 0; i < FData->FieldCount(); ++i)
            list << qMakePair(FData->Field(i)->FieldName(), FData->Field(i)->FieldName());
    }
    return list;
}

// Creates the cell when it is missing and raises positions below 1 to 1. A mere call therefore
// enlarges what UsedSize reports, which is why CellText looks cells up without it.
TExcelOpt::TCell& TExcelOpt::Cell(int row, int col) {
    return FCells[qMakePair(qMax(1, row), qMax(1, col))];
}

// Corners may come in either order. Each cell of the range is created if need be, so that empty
// cells can carry a format and be written with it.
template <typename Change>
void TExcelOpt::ForRange(int row1, int col1, int row2, int col2, Change change) {
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    for (int r = qMax(1, row1); r <= row2; ++r)
        for (int c = qMax(1, col1); c <= col2; ++c)
            change(Cell(r, c));
}

void TExcelOpt::WriteTitle(const QString& text) {
    const auto columns = TableColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // A name the data set doesn't have gives a null field, and the column then gets the narrow
        // width.
        TDataField* field = FData ? FData->FindField(columns.at(i).first) : nullptr;
        const bool text =
            field && (field->Kind() == TFieldKind::String || field->Kind() == TFieldKind::WideString);
        SetColumnWidth(i + 1, text ? 36 : 10);
    }
    // With no columns at all the title still gets a range, A1:A2.
    const int last = qMax(1, int(columns.size()));
    MergeRange(1, 1, 2, last);
    // Set after the merge, so the title replaces whatever value the merged range had kept.
    SetCell(1, 1, text);
    ForRange(1, 1, 2, last, [](TCell& c) {
        c.Format.FontName = QStringLiteral("黑体");
        c.Format.FontSize = 14;
        c.Format.Horizontal = 3;
        c.Format.Vertical = 2;
    });
    SetRowHeight(1, 160.0 / 7.0);
}

void TExcelOpt::WriteTable(int startRow) {
    // Leaving early also protects the formatting at the end: with no rows it would be given
    // startRow + 1 to startRow, which ForRange turns round, and the caption row would get the data
    // font.
    if (!FData || FData->IsEmpty())
        return;
    // Rows 1 and 2 belong to the title, so a smaller start is moved down to 3.
    startRow = qMax(3, startRow);
    const auto columns = TableColumns();
    const int cols = int(columns.size());
    if (cols == 0)
        return;
    for (int c = 0; c < cols; ++c)
        SetCell(startRow, c + 1, columns.at(c).second);
    ForRange(startRow, 1, startRow, cols, [](TCell& c) {
        c.Format.Horizontal = 3;
        c.Format.Vertical = 2;
        c.Format.FontName = QStringLiteral("黑体");
        c.Format.FontSize = 10;
        c.Format.Border = 1;
        c.Format.Wrap = true;
    });
    // Fields are looked up once and not per row. An unknown name leaves a null entry, so its
    // column keeps its caption above blank cells.
    QList<TDataField*> fields;
    for (const auto& column : columns)
        fields << FData->FindField(column.first);
    // Ends as the last row written: with startRow 3 and five records the captions are in row 3,
    // the data in rows 4 to 8, and row is 8.
    int row = startRow;
    TDataSet& d = *FData;
    for (d.First(); !d.Eof(); d.Next()) {
        ++row;
        for (int c = 0; c < cols; ++c) {
            TDataField* field = fields.at(c);
            // Nulls get no value, but the ForRange below still creates the cell, so it appears as
            // an empty box with borders.
            if (!field || field->IsNull())
                continue;
            // Numbers stay numbers, as the spreadsheet makes them of typed text.
            if (IsNumericKind(field->Kind()))
                SetCellNumber(row, c + 1, field->AsFloat());
            else
                SetCell(row, c + 1, field->AsString());
        }
    }
    // Puts the cursor back on the first record once the loop has run it to the end.
    d.First();
    ForRange(startRow + 1, 1, row, cols, [](TCell& c) {
        c.Format.Horizontal = 3;
        c.Format.Vertical = 2;
        c.Format.FontName = QStringLiteral("宋体");
        c.Format.FontSize = 10;
        c.Format.Border = 1;
        c.Format.Wrap = true;
    });
}

void TExcelOpt::MergeRange(int row1, int col1, int row2, int col2) {
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = qMax(1, row1);
    col1 = qMax(1, col1);
    // A single cell is no merge, and libxlsxwriter refuses such a range.
    if (row1 == row2 && col1 == col2)
        return;
    // A range overlapping an earlier merge takes its place, as the spreadsheet does.
    const TRange range{row1, col1, row2, col2};
    FMerged.erase(std::remove_if(FMerged.begin(), FMerged.end(),
                                 [&](const TRange& m) {
                                     // Two ranges are apart when one ends before the other starts,
                                     // by rows or by columns; all others overlap and the older one
                                     // is dropped. A1:C2 and C2:E4 share C2, so the first goes.
                                     // This keeps the ranges in FMerged free of common cells.
                                     return !(m.Row2 < range.Row1 || m.Row1 > range.Row2 ||
                                              m.Col2 < range.Col1 || m.Col1 > range.Col2);
                                 }),
                  FMerged.end());
    FMerged << range;
    // The merged cell keeps the first value of the range.
    TCell& first = Cell(row1, col1);
    if (!first.HasValue) {
        // The map is sorted by row and then column, so the topmost value wins and, within a row,
        // the leftmost. Merging A1:B2 with values in B1 and A2 keeps the one in B1. The format of
        // the top left cell isn't touched.
        for (auto it = FCells.begin(); it != FCells.end(); ++it) {
            const auto [r, c] = it.key();
            if (r >= row1 && r <= row2 && c >= col1 && c <= col2 && it->HasValue) {
                first.HasValue = true;
                first.IsNumber = it->IsNumber;
                first.Text = it->Text;
                first.Number = it->Number;
                break;
            }
        }
    }
    // The other cells lose their value but keep their format. The reference to the first cell
    // stays valid while ForRange adds cells, because the map doesn't move its entries.
    ForRange(row1, col1, row2, col2, [&](TCell& c) {
        if (&c != &first)
            c.HasValue = false;
    });
    Cell(row2, col2);
}

// Cells count as soon as they exist, even without a value: a title over five columns alone gives 2
// rows and 5 columns.
void TExcelOpt::UsedSize(int& rows, int& cols) const {
    rows = 0;
    cols = 0;
    for (auto it = FCells.cbegin(); it != FCells.cend(); ++it) {
        rows = qMax(rows, it.key().first);
        cols = qMax(cols, it.key().second);
    }
}

QString TExcelOpt::ColumnName(int col) {
    QString name;
    // Letters count from 1 and have no zero, hence the n - 1 in both places. For 28, 27 % 26 gives
    // B and 27 / 26 leaves 1, which gives A in front: "AB". For 26 the result is Z and the loop
    // ends.
    for (int n = qMax(1, col); n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString TExcelOpt::CellName(int row, int col) {
    return ColumnName(col) + QString::number(row);
}

// Replaces the number format too, so a SetTextFormat on the same cells has to come after this call
// to last.
void TExcelOpt::FormatRange(int row1, int col1, int row2, int col2, int horizontal, int vertical) {
    // The general format (its name in the Chinese spreadsheet is "G/通用格式").
    ForRange(row1, col1, row2, col2, [&](TCell& c) {
        c.Format.NumFormat = QStringLiteral("General");
        c.Format.Horizontal = horizontal;
        c.Format.Vertical = vertical;
    });
}

// Changes the look alone: a cell filled by SetCellNumber is still written as a number.
void TExcelOpt::SetTextFormat(int row1, int col1, int row2, int col2) {
    ForRange(row1, col1, row2, col2, [](TCell& c) { c.Format.NumFormat = QStringLiteral("@"); });
}

void TExcelOpt::SetColumnWidth(int col, double width) {
    // Positions below 1 are ignored here and in SetRowHeight, not raised to 1 as in Cell; Write
    // subtracts 1 and converts to an unsigned index.
    if (col >= 1)
        FColumnWidths[col] = width;
}

void TExcelOpt::SetRowHeight(int row, double height) {
    if (row >= 1)
        FRowHeights[row] = height;
}

void TExcelOpt::SetCell(int row, int col, const QString& text) {
    TCell& c = Cell(row, col);
    // Empty text takes the value away but leaves the cell and its format, so it is written as a
    // formatted blank.
    c.HasValue = !text.isEmpty();
    c.IsNumber = false;
    c.Text = text;
}

void TExcelOpt::SetCellNumber(int row, int col, double value) {
    TCell& c = Cell(row, col);
    c.HasValue = true;
    c.IsNumber = true;
    c.Number = value;
    // This text serves CellText; Write uses Number itself.
    c.Text = QString::number(value, 'g', 15);
}

QString TExcelOpt::CellText(int row, int col) const {
    const auto it = FCells.constFind(qMakePair(row, col));
    return it == FCells.cend() || !it->HasValue ? QString() : it->Text;
}

void TExcelOpt::SetSheetName(const QString& name) {
    FSheetName = name;
}

// Hiding does nothing and succeeds. FShown is set last, after both writing and opening worked, so
// when either fails the file still counts as unshown and is removed by the destructor or the next
// Open.
bool TExcelOpt::SetVisible(bool visible) {
    if (!visible)
        return true;
    if (!FOpen) {
        FError = QStringLiteral("表格没有打开");
        return false;
    }
    if (!Write(FFileName))
        return false;
    if (!Opener()(FFileName)) {
        FError = QStringLiteral("给定的文件没有关联");
        return false;
    }
    FShown = true;
    return true;
}

// Leaves FShown alone: a workbook that was saved but not shown still has its reserved temporary
// file removed, while the file at this path stays.
bool TExcelOpt::SaveAs(const QString& path) {
    return Write(path);
}

bool TExcelOpt::Write(const QString& path) {
    FError.clear();
    // The workbook is written under a name of its own beside the target and renamed
    // over it when complete, so a failure never leaves a half-written file there.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    const QByteArray file = QFile::encodeName(partial);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        FError = QStringLiteral("不能创建文件：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray sheetName =
        (FSheetName.isEmpty() ? QStringLiteral("Sheet1") : FSheetName.left(31)).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    // libxlsxwriter returns null for a name it doesn't accept, such as one with a slash; the sheet
    // then gets the library's default name.
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);

    // One workbook format for each distinct combination. Caption and data cells from WriteTable
    // differ in the font alone, so they need two formats however many rows there are. The workbook
    // owns the formats and frees them when it is closed.
    QHash<QString, lxw_format*> formats;
    auto formatOf = [&](const TCellFormat& f) -> lxw_format* {
        const QString key = f.Key();
        if (auto it = formats.constFind(key); it != formats.cend())
            return *it;
        lxw_format* format = workbook_add_format(book);
        if (!f.FontName.isEmpty())
            format_set_font_name(format, f.FontName.toUtf8().constData());
        if (f.FontSize > 0)
            format_set_font_size(format, f.FontSize);
        if (uint8_t h = HorizontalAlign(f.Horizontal))
            format_set_align(format, h);
        // The same library call takes both directions, because its vertical constants are distinct
        // from the horizontal ones.
        if (uint8_t v = VerticalAlign(f.Vertical))
            format_set_align(format, v);
        if (f.Border > 0)
            format_set_border(format, LXW_BORDER_THIN);
        if (f.Wrap)
            format_set_text_wrap(format);
        if (f.NumFormat == u"@")
            format_set_num_format_index(format, 49);
        else if (f.NumFormat == u"General")
            format_set_num_format_index(format, 0);
        formats.insert(key, format);
        return format;
    };

    for (auto it = FColumnWidths.cbegin(); it != FColumnWidths.cend(); ++it)
        worksheet_set_column(sheet, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr);
    for (auto it = FRowHeights.cbegin(); it != FRowHeights.cend(); ++it)
        worksheet_set_row(sheet, lxw_row_t(it.key() - 1), it.value(), nullptr);

    auto inMerge = [&](int r, int c) {
        for (const TRange& m : std::as_const(FMerged))
            if (r >= m.Row1 && r <= m.Row2 && c >= m.Col1 && c <= m.Col2)
                return &m;
        return static_cast<const TRange*>(nullptr);
    };
    lxw_error error = LXW_NO_ERROR;
    for (const TRange& m : std::as_const(FMerged)) {
        const TCell& first = FCells[qMakePair(m.Row1, m.Col1)];
        lxw_format* format = formatOf(first.Format);
        const QByteArray text = first.HasValue && !first.IsNumber ? first.Text.toUtf8() : QByteArray();
        error = worksheet_merge_range(sheet, lxw_row_t(m.Row1 - 1), lxw_col_t(m.Col1 - 1),
                                      lxw_row_t(m.Row2 - 1), lxw_col_t(m.Col2 - 1), text.constData(), format);
        // worksheet_merge_range takes text alone, so for a number the range is merged with an
        // empty string and the number is then written over its first cell.
        if (error == LXW_NO_ERROR && first.HasValue && first.IsNumber)
            error = worksheet_write_number(sheet, lxw_row_t(m.Row1 - 1), lxw_col_t(m.Col1 - 1), first.Number,
                                           format);
        if (error != LXW_NO_ERROR)
            break;
    }
    for (auto it = FCells.cbegin(); error == LXW_NO_ERROR && it != FCells.cend(); ++it) {
        const auto [r, c] = it.key();
        // The merge loop has already written these cells, and writing them again would overwrite
        // the merged content.
        if (inMerge(r, c))
            continue;
        const lxw_row_t row = lxw_row_t(r - 1);
        const lxw_col_t col = lxw_col_t(c - 1);
        lxw_format* format = formatOf(it->Format);
        if (!it->HasValue)
            error = worksheet_write_blank(sheet, row, col, format);
        else if (it->IsNumber)
            error = worksheet_write_number(sheet, row, col, it->Number, format);
        else
            error = worksheet_write_string(sheet, row, col, it->Text.toUtf8().constData(), format);
    }
    // Closing creates the file and frees the workbook with its sheet and formats, so it must run
    // after an earlier error as well. The earlier error is the one reported.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        FError = QStringLiteral("不能写入文件：%1（%2）")
                     .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(error)));
        QFile::remove(partial);
        return false;
    }
    // A rename over the old file replaces it in one step.
    std::error_code renameError;
    // QFile::rename would refuse an existing target, so the standard library's rename is used; the
    // error_code form reports failure without throwing.
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(path).toStdString(),
                            renameError);
    if (renameError) {
        FError = QStringLiteral("不能写入文件：%1").arg(QDir::toNativeSeparators(path));
        QFile::remove(partial);
        return false;
    }
    return true;
}
