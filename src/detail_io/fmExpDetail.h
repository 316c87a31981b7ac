#pragma once

#include "detail_io/utDetailExport.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TDataSet;

// "明细表导出": the clerk picks the grid's columns to export (">" one, ">>" all, "<"
// and "<<" back, the arrows reorder) and, for text files, the separator and the
// encoding (GBK, what the receiving survey programs read, or UTF-8). A spreadsheet
// target has no separators: their group is hidden and the window shrinks. OK writes
// the file and closes the window when that worked.
class TExpDetailForm : public QDialog {
    Q_OBJECT
public:
    // spreadsheet: the target is an .xlsx workbook; renamedFrom: the .xls name the
    // clerk chose (the message says the workbook went to the .xlsx name instead).
    TExpDetailForm(const TDataSet& rows, const QList<TExportColumn>& columns, const QString& path,
                   bool spreadsheet, const QString& renamedFrom = QString(), QWidget* parent = nullptr);

    QList<TExportColumn> ChosenColumns() const;

private:
    void AddBtnClick();
    void AddAllBtnClick();
    void RemoveBtnClick();
    void RemoveAllBtnClick();
    void MoveSelected(int step);
    void OkBtnClick();
    void Add(int sourceRow);

    const TDataSet& FRows;
    QList<TExportColumn> FColumns;
    QString FPath;
    bool FSpreadsheet;
    QString FRenamedFrom;
    QListWidget* FSource;
    QListWidget* FDest;
    QGroupBox* FSepGroup;
    QRadioButton* FComma;
    QRadioButton* FSemi;
    QRadioButton* FOther;
    QLineEdit* FOtherSep;
    QComboBox* FEncoding;
};
