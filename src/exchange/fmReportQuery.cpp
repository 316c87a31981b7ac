/*
 * Looks up filings at the exchange service and keeps the local history of uploads in step with the
 * answers. A single query goes from the identifier field through AskReceive to ShowRecord, which
 * fills the group box and leaves the verdict and report in FVerdict and FReport for the result
 * window; the same answer then replaces the history row. The second page shows tcReportHistory
 * through a data source and model, and its batch query repeats the lookup for the pending
 * identifiers. Service calls report failure by EQxError, which each handler catches and shows, so
 * it does not leave the slot.
 */
#include "fmReportQuery.h"

#include "fmReportCheckReturn.h"
#include "fmUploadProgress.h"
#include "utFilingCommands.h"
#include "utReportQuery.h"

#include "data/utAppState.h"
#include "data/utDataAccess.h"
#include "data/utDataSource.h"
#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utExchangeError.h"
#include "exchange/client/utReplyDownload.h"
#include "platform/fmProgress.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/controls/utDataSetModel.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kNotFound = QStringLiteral("没有查到相关的预收件信息！");

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in the identifier runs the query; it never presses a button by default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TReportQueryForm::TReportQueryForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportQueryForm"));
    setWindowTitle(QStringLiteral("数据上报查询"));
    // Checked once for the life of the window: a template copied in later counts only when the
    // window is opened again.
    FReceiptTemplate = QFile::exists(AppState().Files().ReadFile(QStringLiteral("ReportDataReceipt.rtf")));

    auto* layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(FPages, 1);

    // ---- 预收件查询 ----
    auto* queryPage = new QWidget(FPages);
    queryPage->setObjectName(QStringLiteral("QueryPage"));
    auto* queryLayout = new QVBoxLayout(queryPage);
    auto* idRow = new QHBoxLayout;
    auto* idLabel = new QLabel(QStringLiteral("预收件标识："), queryPage);
    FReceiveID = new QLineEdit(queryPage);
    FReceiveID->setObjectName(QStringLiteral("edtReceiveID"));
    idLabel->setBuddy(FReceiveID);
    FQueryBtn = Button(QStringLiteral("查询"), "BtnQuery", queryPage);
    idRow->addWidget(idLabel);
    idRow->addWidget(FReceiveID, 1);
    idRow->addWidget(FQueryBtn);
    queryLayout->addLayout(idRow);

    FReceiveInfo = new QGroupBox(QStringLiteral("预收件信息"), queryPage);
    FReceiveInfo->setObjectName(QStringLiteral("ReceiveInfo"));
    auto* form = new QFormLayout;
    FIsReceive = new QCheckBox(QStringLiteral("是否已收件"), FReceiveInfo);
    FIsReceive->setObjectName(QStringLiteral("chkIsReceive"));
    // Shows the service's answer; the clerk cannot change it.
    FIsReceive->setAttribute(Qt::WA_TransparentForMouseEvents);
    FIsReceive->setFocusPolicy(Qt::NoFocus);
    form->addRow(FIsReceive);
    // ReadOnlyEdit makes the field a child of FReceiveInfo, so the group box has to exist before
    // the first call.
    FRecID = ReadOnlyEdit("edtRecID");
    form->addRow(QStringLiteral("案卷标识："), FRecID);
    FUnitName = ReadOnlyEdit("edtUnitName");
    form->addRow(QStringLiteral("单位名称："), FUnitName);
    FItemName = ReadOnlyEdit("edtItemName");
    form->addRow(QStringLiteral("项目名称："), FItemName);
    FBizName = ReadOnlyEdit("edtBizName");
    form->addRow(QStringLiteral("业务类别："), FBizName);
    FFileName = ReadOnlyEdit("edtFileName");
    form->addRow(QStringLiteral("报件文件："), FFileName);
    FUploadDate = ReadOnlyEdit("edtUploadDate");
    form->addRow(QStringLiteral("上传日期："), FUploadDate);
    FCanton = ReadOnlyEdit("edtCanton");
    form->addRow(QStringLiteral("行政区划："), FCanton);
    auto* infoLayout = new QVBoxLayout(FReceiveInfo);
    infoLayout->addLayout(form);
    auto* infoButtons = new QHBoxLayout;
    FGetReplyBtn = Button(QStringLiteral("未批复"), "GetReplyBtn", FReceiveInfo);
    FViewCheckResultBtn = Button(QStringLiteral("不通过"), "ViewCheckResultBtn", FReceiveInfo);
    FReceiptOneBtn = Button(QStringLiteral("查看回执"), "ReceiptOneBtn", FReceiveInfo);
    infoButtons->addStretch(1);
    infoButtons->addWidget(FGetReplyBtn);
    infoButtons->addWidget(FViewCheckResultBtn);
    infoButtons->addWidget(FReceiptOneBtn);
    infoLayout->addLayout(infoButtons);
    queryLayout->addWidget(FReceiveInfo);
    queryLayout->addStretch(1);
    // The box appears only after BtnQueryClick has found a record, so its buttons cannot be
    // clicked before ShowRecord has set FVerdict and FReport.
    FReceiveInfo->hide();
    FReceiptOneBtn->hide();
    FPages->addTab(queryPage, QStringLiteral("预收件查询"));

    // ---- 数据上报历史记录 ----
    auto* historyPage = new QWidget(FPages);
    historyPage->setObjectName(QStringLiteral("HistoryPage"));
    auto* historyLayout = new QVBoxLayout(historyPage);
    FHistoryList = new QTableView(historyPage);
    FHistoryList->setObjectName(QStringLiteral("HistoryList"));
    FHistoryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked at once, which is why ReceiptBtnClick has to check for exactly
    // one.
    FHistoryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FHistoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FHistoryList->verticalHeader()->hide();
    // Source, model and view are tied together once here; LoadHistory afterwards only exchanges
    // the data set behind the source.
    FHistorySource = new TDataSource(this);
    FHistoryModel = new TDataSetModel(FHistorySource, this);
    FHistoryModel->SetReadOnly(true);
    FHistoryList->setModel(FHistoryModel);
    historyLayout->addWidget(FHistoryList);
    FPages->addTab(historyPage, QStringLiteral("数据上报历史记录"));

    // ---- below the pages ----
    auto* bottom = new QHBoxLayout;
    FReceiptBtn = Button(QStringLiteral("查看回执"), "ReceiptBtn", this);
    FBatchQueryBtn = Button(QStringLiteral("批量查询"), "BatchQueryBtn", this);
    FDelHistoryBtn = Button(QStringLiteral("清空历史记录"), "DelHistoryBtn", this);
    FCancelBtn = Button(QStringLiteral("取消"), "BtnCancel", this);
    bottom->addWidget(FReceiptBtn);
    bottom->addWidget(FBatchQueryBtn);
    bottom->addWidget(FDelHistoryBtn);
    bottom->addStretch(1);
    bottom->addWidget(FCancelBtn);
    layout->addLayout(bottom);

    connect(FQueryBtn, &QPushButton::clicked, this, &TReportQueryForm::BtnQueryClick);
    connect(FReceiveID, &QLineEdit::returnPressed, this, &TReportQueryForm::BtnQueryClick);
    connect(FGetReplyBtn, &QPushButton::clicked, this, &TReportQueryForm::GetReplyBtnClick);
    connect(FViewCheckResultBtn, &QPushButton::clicked, this, &TReportQueryForm::ViewCheckResultBtnClick);
    connect(FReceiptOneBtn, &QPushButton::clicked, this, &TReportQueryForm::ReceiptOneBtnClick);
    connect(FReceiptBtn, &QPushButton::clicked, this, &TReportQueryForm::ReceiptBtnClick);
    connect(FBatchQueryBtn, &QPushButton::clicked, this, &TReportQueryForm::BatchQueryBtnClick);
    connect(FDelHistoryBtn, &QPushButton::clicked, this, &TReportQueryForm::DelHistoryBtnClick);
    connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FPages, &QTabWidget::currentChanged, this, &TReportQueryForm::PagesChange);

    FPages->setCurrentIndex(0);
    // The first addTab made page 0 current before the signal was connected, and setting the same
    // index again emits nothing. Without this direct call the history buttons would show on the
    // query page.
    PagesChange(0);
    FReceiveID->setFocus();
    resize(720, 520);
}

// The source and the model are child objects, deleted by the QObject base after the members of
// this class are gone. FHistory would thus be released while the source still pointed at its data
// set.
TReportQueryForm::~TReportQueryForm() {
    // The model lets go of the data set before it goes.
    FHistorySource->SetDataSet(nullptr);
}

QLineEdit* TReportQueryForm::ReadOnlyEdit(const char* name) {
    auto* edit = new QLineEdit(FReceiveInfo);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// The template result is fixed at construction, while the handler is asked for on each call, so a
// handler registered later is noticed.
bool TReportQueryForm::ReceiptOffered() const {
    // The receipt window comes from elsewhere; without it, or without the template,
    // there is no receipt to show.
    return FReceiptTemplate && static_cast<bool>(ReceiptHandler());
}

// Index 1 is the history page because it is added second; a page put in front of it would shift
// this number. The rows are read afresh each time the page is opened, so a row replaced by a
// single query shows up there.
void TReportQueryForm::PagesChange(int index) {
    const bool history = index == 1;
    FReceiptBtn->setVisible(history && ReceiptOffered());
    FBatchQueryBtn->setVisible(history);
    FDelHistoryBtn->setVisible(history);
    if (history)
        LoadHistory();
}

// Reads the history and puts it on show. When the read fails, the method returns before the source
// is touched, so the earlier rows stay visible.
void TReportQueryForm::LoadHistory() {
    TDataSetPtr rows;
    try {
        // The identifiers are numbers kept as text: ordered as numbers, or 41 would come before 100001.
        rows =
            OpenMain(QStringLiteral("select * from tcReportHistory "
                                    "order by ReceiveFlag, cast(ReceiveID as integer) desc, ReceiveID desc"));
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    static const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("ReceiveID"), QStringLiteral("上报标识")},
        {QStringLiteral("ReceiveFlag"), QStringLiteral("是否收件")},
        {QStringLiteral("UnitName"), QStringLiteral("报件单位")},
        {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
        {QStringLiteral("UploadDate"), QStringLiteral("上报日期")},
        {QStringLiteral("CheckResult"), QStringLiteral("是否通过")},
        {QStringLiteral("ReplyResult"), QStringLiteral("是否批复")}};
    // The query selects all columns, so a label is set only where FindField finds the column;
    // other columns keep their own captions.
    for (const auto& l : labels)
        if (TDataField* f = rows->FindField(l.first))
            f->SetDisplayLabel(l.second);
    rows->SetReadOnly(true);
    // The source is switched before FHistory is overwritten: the assignment drops this form's hold
    // on the old data set, which the source must no longer point at by then.
    FHistorySource->SetDataSet(rows.get());
    FHistory = rows;
    // Short columns as wide as their texts; the unit and the project share the rest.
    QHeaderView* header = FHistoryList->horizontalHeader();
    // This call sets the mode of all columns, so it has to come before the two stretched ones or
    // it would undo them. Both need the new data set in place, since ColumnOf looks among its
    // columns.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const char* name : {"UnitName", "ItemName"}) {
        const int column = FHistoryModel->ColumnOf(QLatin1String(name));
        if (column >= 0)
            header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
}

// Runs the query for one identifier, from the button or from Enter in the field. An empty field is
// refused before the service is called; a failed call leaves the box and the history as they were.
void TReportQueryForm::BtnQueryClick() {
    const QString text = FReceiveID->text().trimmed();
    if (text.isEmpty()) {
        ShowWarning(QStringLiteral("必须输入预收件标识！"));
        FReceiveID->setFocus();
        return;
    }
    // Like the rest of the program: a text that is no number counts as 0.
    const int id = text.toInt();
    TReceiveAnswer answer;
    try {
        // The wait window lives only inside the try block, so it is destroyed before the catch
        // block opens its message box.
        TWaitWindow wait(QStringLiteral("正在查询预收件信息..."));
        std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
        answer = AskReceive(*proxy, id);
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    const bool hasReply = answer.HasReply();
    // The caption tells the state, and the button can be pressed only when there is a reply to
    // fetch. ShowRecord may still hide it, depending on the verdict.
    FGetReplyBtn->setText(hasReply ? QStringLiteral("打开批复") : QStringLiteral("未批复"));
    FGetReplyBtn->setEnabled(hasReply);
    if (!answer.Record.Found) {
        FReceiveInfo->hide();
        ShowInfo(kNotFound);
        return;
    }
    ShowRecord(answer);
    FReceiveInfo->show();
    // Takes its texts from the edits and the verdict from FVerdict, so ShowRecord has to run
    // first.
    ReplaceHistoryRow({id, ReceiveText(answer.Record.Received()), FUnitName->text(), FItemName->text(),
                       FUploadDate->text(), CheckText(FVerdict), ReplyText(hasReply)});
    FReceiptOneBtn->setVisible(ReceiptOffered());
}

// Copies an answer into the group box and into FVerdict and FReport, which ViewCheckResultBtnClick
// reads later. BtnQueryClick calls it only for a record that was found.
void TReportQueryForm::ShowRecord(const TReceiveAnswer& answer) {
    const TReceiveRecord& r = answer.Record;
    // Values the service leaves out keep what the last query showed.
    auto fill = [](QLineEdit* edit, const std::optional<QString>& value) {
        if (value) {
            edit->setText(*value);
            // A long text would otherwise be scrolled to its end; this shows its beginning.
            edit->setCursorPosition(0);
        }
    };
    fill(FUnitName, r.UnitName);
    fill(FItemName, r.ItemName);
    fill(FCanton, r.Canton);
    fill(FBizName, r.BizName);
    fill(FUploadDate, r.UploadDate);
    if (r.FileName)
        fill(FFileName, r.FileNamePart());
    // Unlike the fields above, the case identifier is cleared when the answer has none, and the
    // report text below is treated the same way.
    FRecID->setText(r.RecID.value_or(QString()));
    FIsReceive->setChecked(r.Received());

    // Both are shown again first, because an earlier record without a verdict may have hidden
    // them.
    FGetReplyBtn->show();
    FViewCheckResultBtn->show();
    // 1 is passed and 0 is not passed. With another value there is no result to open, and both
    // buttons go.
    FVerdict = r.CensorVerdict();
    if (FVerdict == 1) {
        FViewCheckResultBtn->setText(QStringLiteral("通过"));
    } else if (FVerdict == 0) {
        FViewCheckResultBtn->setText(QStringLiteral("不通过"));
    } else {
        FViewCheckResultBtn->hide();
        FGetReplyBtn->hide();
    }
    FReport = r.CensorResult.value_or(QString());
}

// Fetches the reply file into the folder for this identifier and opens it. The service is first
// asked for the file's name, which the download then needs. An EQxError on the way, from
// connecting to the last block, ends in the same message and nothing is opened.
void TReportQueryForm::GetReplyBtnClick() {
    const int id = FReceiveID->text().trimmed().toInt();
    QString path;
    try {
        TWaitWindow wait(QStringLiteral("正在下载批复文件..."));
        std::unique_ptr<DataExchangeSRVSoap> proxy = MakeProxy();
        const QString serverName = proxy->ReportGetReplyFileName(id);
        TReplyDownloader download(*proxy);
        // Called during the download with the bytes so far and the total, so the waiting user sees
        // it advance.
        download.OnProgress = [](qint64 received, qint64 size) {
            SetWaitText(QStringLiteral("正在下载批复文件... 已下载 %1，共 %2")
                            .arg(ByteSizeText(received), ByteSizeText(size)));
        };
        path = download.Download(serverName, ReplyFolder(id));
    } catch (const EQxError& e) {
        ShowError(QStringLiteral("打开批复文件失败！\n") + e.Message());
        return;
    }
    // Kept outside the block because the check comes after it; the wait cursor ends with the
    // block, before a message box can appear.
    int result = 0;
    {
        TWaitCursor hourglass;
        result = OpenReplyFile(path);
    }
    // As with the Windows ShellExecute call, values up to 32 are error codes: 2 brings up the
    // message, while 33 or more counts as opened.
    if (result <= 32)
        ShowInfo(QStringLiteral("错误：") + ShellOpenErrorText(result));
}

void TReportQueryForm::ViewCheckResultBtnClick() {
    if (FVerdict == -1) {
        ShowInfo(QStringLiteral("该报件不需要网上审批!"));
        return;
    }
    // The report is passed as text kept from the last query, so the file path stays empty, and
    // there is no message of an upload to show.
    TReportCheckReturnForm form(1, QString(), FReport,
                                FVerdict == 1 ? QStringLiteral("通过") : QStringLiteral("不通过"), QString(),
                                FReceiveID->text().trimmed().toInt(), this);
    form.exec();
}

// The handler may be an empty function, and calling that would throw, hence the check before the
// call.
void TReportQueryForm::ReceiptOneBtnClick() {
    if (ReceiptHandler())
        ReceiptHandler()(FReceiveID->text().trimmed().toInt());
}

// Shows the receipt of the one marked history row. No row or several rows give a hint instead,
// since a receipt belongs to a single identifier.
void TReportQueryForm::ReceiptBtnClick() {
    const QModelIndexList rows = FHistoryList->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        ShowInfo(QStringLiteral("请在历史记录中选择一条上报记录。"));
        return;
    }
    const int column = FHistoryModel->ColumnOf(QStringLiteral("ReceiveID"));
    // The cell's text is turned into a number for the handler, so "41" becomes 41.
    const int id = FHistoryModel->index(rows.first().row(), column).data().toString().trimmed().toInt();
    if (ReceiptHandler())
        ReceiptHandler()(id);
}

// Asks the service again about each pending identifier of the history, one after another, then
// reloads the list and sums up what went wrong. The outcome starts out empty, so with nothing
// pending the method just reloads and ends silently.
void TReportQueryForm::BatchQueryBtnClick() {
    QStringList ids;
    try {
        ids = PendingHistoryIDs();
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    // Declared outside the progress block because the batch and the cancel handler both use it by
    // reference. It stays null when there is nothing to ask, which also skips the whole progress
    // part.
    std::unique_ptr<DataExchangeSRVSoap> proxy;
    if (!ids.isEmpty()) {
        try {
            TWaitWindow wait(QStringLiteral("正在连接数据交换服务..."));
            proxy = MakeProxy();
        } catch (const EQxError& e) {
            ShowError(e.Message());
            return;
        }
    }
    TBatchOutcome outcome;
    if (proxy) {
        QProgressDialog progress(QStringLiteral("正在查询..."), QStringLiteral("取消"), 0, int(ids.size()),
                                 this);
        progress.setObjectName(QStringLiteral("BatchProgress"));
        progress.setWindowTitle(QStringLiteral("批量查询"));
        progress.setWindowModality(Qt::WindowModal);
        // Shows the window at once instead of after Qt's usual delay.
        progress.setMinimumDuration(0);
        // By default the dialog resets and hides itself when the value reaches the maximum; here
        // it stays until the block ends.
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        bool cancelled = false;
        // A cancel also ends the call on its way, so the clerk need not wait for a slow service.
        connect(&progress, &QProgressDialog::canceled, this, [&cancelled, &proxy] {
            cancelled = true;
            proxy->Abort();
        });
        TBatchQuery batch(*proxy);
        // The index counts from 0, so the bar shows the finished queries and the text the current
        // one: with 3 identifiers the first step sets the bar to 0 and reads 1 of 3. The bar is
        // filled up only after Run returns. As the dialog is modal, setValue also handles waiting
        // events, which lets a click on cancel through.
        batch.OnStep = [&progress](int index, int count, const QString& id) {
            progress.setValue(index);
            progress.setLabelText(QStringLiteral("正在查询预收件标识 %1（第 %2 个，共 %3 个）...")
                                      .arg(id)
                                      .arg(index + 1)
                                      .arg(count));
        };
        batch.CancelRequested = [&cancelled] {
            return cancelled;
        };
        progress.show();
        outcome = batch.Run(ids);
        progress.setValue(progress.maximum());
    }
    // Reloaded after a cancel as well, since the records updated before it are already changed.
    LoadHistory();
    if (!outcome.NotFound.isEmpty())
        FReceiveInfo->hide();

    // One account at the end instead of a box per identifier.
    QStringList lines;
    if (outcome.Cancelled)
        lines << QStringLiteral("批量查询已取消，已更新 %1 条记录。").arg(outcome.Updated);
    if (!outcome.NotFound.isEmpty()) {
        QStringList notFound;
        for (int id : outcome.NotFound)
            notFound << QString::number(id);
        // The identifiers share one line: 12 and 15 not found appear as 12、15 after the common
        // message.
        lines << kNotFound + QStringLiteral("（预收件标识：") + notFound.join(QStringLiteral("、")) +
                     QStringLiteral("）");
    }
    // The heading is followed by the entries of the failed list, each becoming a line of its own.
    if (!outcome.Failed.isEmpty())
        lines << QStringLiteral("以下预收件标识查询失败：") << outcome.Failed;
    // A complete run in which each identifier was answered needs no message; the refreshed list
    // shows the result.
    if (lines.isEmpty())
        return;
    // Only failed queries raise a warning. A cancel or an unknown identifier alone is plain
    // information.
    if (outcome.Failed.isEmpty())
        ShowInfo(lines.join(QLatin1Char('\n')));
    else
        ShowWarning(lines.join(QLatin1Char('\n')));
}

void TReportQueryForm::DelHistoryBtnClick() {
    // The history is the clerk's only local list of receive identifiers: never gone
    // without asking.
    if (!AskYesNo(QStringLiteral("确实要清空全部数据上报历史记录吗？清空后无法恢复。")))
        return;
    // On failure the list is not reloaded, so the rows on screen stay; after success the reload
    // shows the emptied table.
    if (!ClearHistory()) {
        ShowError(QStringLiteral("无法清空历史记录：") + LastExecError());
        return;
    }
    LoadHistory();
}

// Runs the window modally and returns once it is closed. The cancel button rejects the dialog,
// which gives -1; 0 stands for an accepted one.
int ShowFilingQuery(QWidget* parent) {
    TReportQueryForm form(parent);
    return form.exec() == QDialog::Accepted ? 0 : -1;
}
