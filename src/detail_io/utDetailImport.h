#pragma once

#include <QStringList>

class TCustomField;
class TSpreadsheet;
struct TDetailImportSettings;

// Fills a detail table with the rows of a delimited text file or of a worksheet, as
// its settings say, asking the clerk about lines it cannot take. While it runs the
// table's controls are disabled and the table's after-insert step (which carries
// kept values into a new row) is switched off; both come back however the import
// ends, and the table goes to its first row. The new-row and before-insert steps and
// the fields' change events run for every row.
//
// Progress shows in the wait window; it is hidden while a question is asked.
class TDetailImporter {
public:
    explicit TDetailImporter(TCustomField& detailField);

    // Imports lines (file line n is lines[n - 1]) and shows the closing message.
    // Returns the number of rows imported.
    int ImportText(const QStringList& lines, const TDetailImportSettings& settings);
    // Imports rows of a worksheet (index into the workbook) and shows the closing
    // message. Returns the number of rows imported.
    int ImportSheet(const TSpreadsheet& book, int sheet, const TDetailImportSettings& settings);

private:
    TCustomField& FField;
};
