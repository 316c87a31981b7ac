#include "utDetailImport.h"

#include "detail_io/utDelimitedText.h"
#include "detail_io/utDetailImportSettings.h"
#include "detail_io/utSpreadsheet.h"
#include "platform/fmProgress.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetData.h"

#include <QElapsedTimer>

namespace {

// How often the wait window is brought up to date (and the windows painted).
constexpr qint64 kProgressMs = 150;

struct TChosen {
    TDataField* Column;
    int FileColumn;
};

// The table in its import state for the lifetime of the object.
class TImportSession {
public:
    explicit TImportSession(TDataSet& ds) : FData(ds), FAfterInsert(ds.AfterInsert) {
        FData.DisableControls();
        FData.AfterInsert = nullptr;
        FData.CheckBrowseMode();
        ShowWaitWindow();
        SetWaitText(QStringLiteral("正在导入明细数据......"));
        FClock.start();
    }
    ~TImportSession() {
        CloseWaitWindow();
        // A row left open by a failure is not kept half-made.
        if (FData.State() == TDataSetState::Insert || FData.State() == TDataSetState::Edit)
            FData.Cancel();
        FData.AfterInsert = FAfterInsert;
        FData.First();
        FData.EnableControls();
    }
    TImportSession(const TImportSession&) = delete;
    TImportSession& operator=(const TImportSession&) = delete;

    void Progress(int row, int imported) {
        if (FClock.elapsed() < kProgressMs)
            return;
        FClock.restart();
        SetWaitText(QStringLiteral("正在导入第%1行，已导入%2行......").arg(row).arg(imported));
    }
    // A question with the wait window out of the way (it swallows the clerk's input).
    bool Ask(const QString& text) {
        if (TProgressForm* wait = WaitWindow())
            wait->hide();
        const bool yes = AskYesNo(text);
        if (TProgressForm* wait = WaitWindow())
            wait->show();
        return yes;
    }
    void Tell(TMsgKind kind, const QString& text) {
        if (TProgressForm* wait = WaitWindow())
            wait->hide();
        Prompter().Message(kind, text);
        if (TProgressForm* wait = WaitWindow())
            wait->show();
    }

private:
    TDataSet& FData;
    TDataSet::TNotifyEvent FAfterInsert;
    QElapsedTimer FClock;
};

QList<TChosen> ChosenColumns(TDataSet& ds, const TDetailImportSettings& settings) {
    QList<TChosen> chosen;
    for (const TImpColumn& c : settings.Columns)
        if (c.Chosen && c.Column > 0)
            if (TDataField* column = ds.FindField(c.FieldName))
                chosen << TChosen{column, c.Column};
    return chosen;
}

// Starts the line's row (before its first value) or puts the row in edit state; the
// column's read-only flag is lifted for the write. False when the value could not be
// stored.
bool SetValue(TDataSet& ds, bool& inserted, TDataField* column, const QString& text) {
    try {
        if (!inserted) {
            if (!ds.Append())
                return false;
            inserted = true;
        } else if (ds.State() != TDataSetState::Insert && ds.State() != TDataSetState::Edit) {
            if (!ds.Edit())
                return false;
        }
        return ForceColumnValue(column, text.isEmpty() ? QVariant() : QVariant(text));
    } catch (const EQxError&) {
        return false;
    }
}

// Posts the row; a row the table refuses is cancelled. False when it was refused.
bool PostRow(TDataSet& ds) {
    try {
        if (ds.State() != TDataSetState::Insert && ds.State() != TDataSetState::Edit)
            return true;
        if (ds.Post())
            return true;
    } catch (const EQxError&) {
        // A value its column cannot hold refuses the row like the table's own checks;
        // the caller asks the clerk whether to go on past it.
    }
    ds.Cancel();
    return false;
}

// Removes the row begun for a line the clerk gave up on: posted, then deleted, so
// that the table's own delete steps run for it; a row that cannot be posted is
// simply dropped.
void RemoveRow(TDataSet& ds) {
    try {
        if (ds.Post()) {
            ds.Delete();
            return;
        }
    } catch (const EQxError&) {
        // A row that cannot be posted is dropped below.
    }
    ds.Cancel();
}

} // namespace

TDetailImporter::TDetailImporter(TCustomField& detailField) : FField(detailField) {}

int TDetailImporter::ImportText(const QStringList& lines, const TDetailImportSettings& settings) {
    TDataSet* ds = FField.DataSetOf();
    if (!ds || !ds->Active())
        return 0;
    const QList<TChosen> chosen = ChosenColumns(*ds, settings);
    const QString separators = settings.Separators();
    const int lineCount = int(lines.size());
    const int first = settings.FirstRow();
    const int last = settings.EndRow == 0 ? lineCount : settings.EndRow;
    int imported = 0;
    {
        TImportSession session(*ds);
        if (lineCount < first) {
            session.Tell(TMsgKind::Warning, QStringLiteral("文件总共只有%1行，小于起始行！").arg(lineCount));
            return 0;
        }
        bool stopped = false;
        for (int n = first; n <= last && !stopped; ++n) {
            session.Progress(n, imported);
            if (n > lineCount) {
                session.Tell(TMsgKind::Warning,
                             QStringLiteral("已读到文件尾，共导入%1行数据。").arg(imported));
                return imported;
            }
            const QString& line = lines.at(n - 1);
            if (line.trimmed().isEmpty()) {
                if (!session.Ask(QStringLiteral("第%1行没有数据，是否继续？").arg(n)))
                    stopped = true;
                continue;
            }
            const QStringList columns = DelimitedText::Split(line, separators);
            bool inserted = false;
            for (const TChosen& c : chosen) {
                if (columns.size() >= c.FileColumn &&
                    SetValue(*ds, inserted, c.Column, columns.at(c.FileColumn - 1)))
                    continue;
                if (!session.Ask(
                        QStringLiteral("第%1行数据不正确，可能是分隔符设置错误，是否继续？").arg(n))) {
                    stopped = true;
                    if (inserted)
                        RemoveRow(*ds);
                    inserted = false;
                }
                break;
            }
            if (inserted) {
                if (PostRow(*ds))
                    ++imported;
                else if (!session.Ask(
                             QStringLiteral("第%1行数据不正确，可能是分隔符设置错误，是否继续？").arg(n)))
                    stopped = true;
            }
        }
    }
    ShowInfo(QStringLiteral("导入结束，共导入%1行数据！").arg(imported));
    return imported;
}

int TDetailImporter::ImportSheet(const TSpreadsheet& book, int sheet, const TDetailImportSettings& settings) {
    TDataSet* ds = FField.DataSetOf();
    if (!ds || !ds->Active())
        return 0;
    const QList<TChosen> chosen = ChosenColumns(*ds, settings);
    const int first = settings.FirstRow();
    const int last = settings.EndRow == 0 ? book.RowsBeforeEmptyFirstCell(sheet) : settings.EndRow;
    int imported = 0;
    {
        TImportSession session(*ds);
        for (int row = first; row <= last; ++row) {
            session.Progress(row, imported);
            bool inserted = false;
            int empty = 0;
            for (const TChosen& c : chosen) {
                const QString text = book.CellText(sheet, row, c.FileColumn);
                if (text.isEmpty()) {
                    ++empty;
                    continue;
                }
                if (!SetValue(*ds, inserted, c.Column, text)) {
                    session.Tell(TMsgKind::Warning, QStringLiteral("第%1行数据不正确！").arg(row));
                    break;
                }
            }
            if (empty == chosen.size()) {
                if (!session.Ask(QStringLiteral("第%1为空，是否继续？").arg(row)))
                    break;
                continue;
            }
            if (inserted) {
                if (PostRow(*ds))
                    ++imported;
                else
                    session.Tell(TMsgKind::Warning, QStringLiteral("第%1行数据不正确！").arg(row));
            }
        }
    }
    ShowInfo(QStringLiteral("导入结束，共导入%1行数据。").arg(imported));
    return imported;
}
