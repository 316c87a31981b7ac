#pragma once

#include "exchange/utReceipt.h"

#include <QDialog>
#include <QTemporaryDir>

class QPdfDocument;
class QPdfView;
class QPushButton;

// "申报回执": the filled receipt, read-only, with "打印" and "关闭".
class TReceiptForm : public QDialog {
    Q_OBJECT
public:
    // Fills the receipt (throws EQxError when it cannot).
    explicit TReceiptForm(const TReceipt& receipt, QWidget* parent = nullptr);
    ~TReceiptForm() override;

    QString PdfFile() const { return FPdf; }
    QString DocumentFile() const { return FDocument; }
    QPdfView* View() const { return FView; }

    void PrintBtnClick();

private:
    QTemporaryDir FWork;
    QString FDocument;
    QString FPdf;
    QPdfDocument* FPdfDocument;
    QPdfView* FView;
};

// Shows the receipt of a filing modally: asks the review service for its result and
// fills the matching template of the program folder.
void ShowReceipt(int receiveID);
