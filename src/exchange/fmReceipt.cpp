/*
 * Fetches the result of a filing, fills a receipt from it and shows it as a PDF that can be
 * printed. ShowReceipt() is the way in: it gets the answer, makes the receipt data and runs the
 * form modally. The form's constructor fills two files in a temporary folder: the PDF feeds the
 * view, while the document is what the editor prints.
 */
#include "fmReceipt.h"

#include "data/utAppState.h"
#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/utFilingCommands.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "printing/office/utEditor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

// FWork is set up in the initialiser list because both file paths are built inside it. The folder
// is removed with the form, so the paths are of no use to a caller afterwards.
TReceiptForm::TReceiptForm(const TReceipt& receipt, QWidget* parent)
    : QDialog(parent), FWork(QDir::tempPath() + QStringLiteral("/qx-receipt-XXXXXX")) {
    setObjectName(QStringLiteral("ReceiptForm"));
    setWindowTitle(QStringLiteral("申报回执"));
    if (!FWork.isValid())
        throw EQxError(QStringLiteral("不能建立临时文件夹：") + FWork.errorString());
    // Keeps the template's extension: a template "a.rtf" gives "receipt.rtf".
    FDocument = FWork.filePath(QStringLiteral("receipt.") + QFileInfo(receipt.TemplateFile).suffix());
    FPdf = FWork.filePath(QStringLiteral("receipt.pdf"));
    {
        TWaitCursor wait;
        FillReceipt(receipt, FDocument, FPdf);
    }
    FPdfDocument = new QPdfDocument(this);
    FPdfDocument->load(FPdf);
    FView = new QPdfView(this);
    FView->setObjectName(QStringLiteral("ReceiptRE"));
    FView->setDocument(FPdfDocument);
    FView->setPageMode(QPdfView::PageMode::MultiPage);
    FView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("PrintBtn"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setDefault(true);
    connect(print, &QPushButton::clicked, this, &TReceiptForm::PrintBtnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FView, 1);
    layout->addLayout(buttons);
    resize(720, 860);
}

TReceiptForm::~TReceiptForm() = default;

// Of the dialog's settings just the printer name and the number of copies reach the editor, so the
// page range choice is switched off.
void TReceiptForm::PrintBtnClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Printing to a file has no printer the office knows.
    if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty())
        return;
    // A failed print is said, not passed over: the clerk would otherwise wait at the
    // printer for a receipt that never comes. The receipt stays on the screen to try again.
    try {
        TWaitCursor wait;
        std::unique_ptr<TEditor> editor = TEditor::Create();
        editor->Open(FDocument);
        editor->SetPrinter(printer.printerName());
        editor->PrintOut(printer.copyCount());
        editor->CloseDocument();
    } catch (const EQxError& e) {
        ShowWarning(QStringLiteral("回执没有打印：") + e.Message());
    }
}

// Errors are shown here and do not reach the caller when they are EQxError. The wait cursor lives
// inside the try block, so it is gone before the message appears.
void ShowReceipt(int receiveID) {
    QString answer;
    try {
        TWaitCursor wait;
        answer = MakeProxy()->GetCensorResult(receiveID);
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    // The form's constructor can throw too, which is why it is built inside this block.
    try {
        const TReceipt receipt = MakeReceipt(receiveID, answer, AppState().Files());
        TReceiptForm form(receipt, QApplication::activeWindow());
        form.exec();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}
