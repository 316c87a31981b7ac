#pragma once

#include "data/utDataSet.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TDataSetModel;
class TDataSource;
struct TReceiveAnswer;

// "数据上报查询": the clerk follows filings by their receive identifier. The page
// "预收件查询" asks the service about one identifier, shows its record, fetches and
// opens the reviewer's reply and shows the review result; every answer rewrites the
// identifier's row of the local history. The page "数据上报历史记录" shows that
// history, refreshes the filings not yet received in one batch and empties it.
class TReportQueryForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportQueryForm(QWidget* parent = nullptr);
    ~TReportQueryForm() override;

    // The last query's verdict (1, 0, -1) and review report.
    int Verdict() const { return FVerdict; }
    const QString& Report() const { return FReport; }
    TDataSet* History() const { return FHistory.get(); }

    void BtnQueryClick();
    void GetReplyBtnClick();
    void ViewCheckResultBtnClick();
    void ReceiptOneBtnClick();
    void ReceiptBtnClick();
    void BatchQueryBtnClick();
    void DelHistoryBtnClick();

private:
    void PagesChange(int index);
    void LoadHistory();
    void ShowRecord(const TReceiveAnswer& answer);
    QLineEdit* ReadOnlyEdit(const char* name);
    bool ReceiptOffered() const;

    QTabWidget* FPages;
    QLineEdit* FReceiveID;
    QPushButton* FQueryBtn;
    QGroupBox* FReceiveInfo;
    QCheckBox* FIsReceive;
    QLineEdit* FRecID;
    QLineEdit* FUnitName;
    QLineEdit* FItemName;
    QLineEdit* FBizName;
    QLineEdit* FFileName;
    QLineEdit* FUploadDate;
    QLineEdit* FCanton;
    QPushButton* FGetReplyBtn;
    QPushButton* FViewCheckResultBtn;
    QPushButton* FReceiptOneBtn;
    QTableView* FHistoryList;
    QPushButton* FReceiptBtn;
    QPushButton* FBatchQueryBtn;
    QPushButton* FDelHistoryBtn;
    QPushButton* FCancelBtn;

    TDataSetPtr FHistory;
    TDataSource* FHistorySource;
    TDataSetModel* FHistoryModel;

    int FVerdict = 0;
    QString FReport;
    // Whether the receipt template lies in the program folder (looked at once).
    bool FReceiptTemplate = false;
};

// "报件查询": shows the query window modally. 0 when it was closed with OK, -1
// otherwise (it has only "取消").
int ShowFilingQuery(QWidget* parent);
