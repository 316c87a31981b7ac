#pragma once

#include "exchange/client/utExchangeDocs.h"

#include <QDialog>
#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class TCheckListPanel;

// "网上审批结果": the outcome of a filing. Mode 2 after an upload (with the message
// panel on top), mode 1 from the filing query (without it). A structured review report
// fills the basic review points, the list of other elements, the data-check list and
// the remaining-quota line; a flat report fills the data-check list alone. An empty
// verdict text gives the short window "网上申报结果" with the message only.
class TReportCheckReturnForm : public QDialog {
    Q_OBJECT
public:
    TReportCheckReturnForm(int mode, const QString& reportFile, const QString& reportText,
                           const QString& verdictText, const QString& message, int receiveID,
                           QWidget* parent = nullptr);

    int Mode() const { return FMode; }
    int ReceiveID() const { return FReceiveID; }
    QString MessageText() const;
    // The rows of a list ("other" or "check"): "desc=state" each.
    QStringList ListRows(const QString& which) const;
    // Captions of the basic review points shown, with their marks: "caption=state".
    QStringList BasicPoints() const;
    QString QuotaText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Layout(const TCheckReport& report);
    void MakeShort();

    int FMode;
    int FReceiveID;
    bool FShort = false;
    QFrame* FMsgPanel;
    QLabel* FMessage;
    QFrame* FVerdictPanel;
    QLabel* FVerdictMark;
    QLabel* FVerdict;
    QFrame* FBasicPanel;
    QLabel* FBasicTitle;
    QList<QLabel*> FPointMarks;
    QList<QLabel*> FPointTexts;
    QFrame* FQuotaPanel;
    QLabel* FQuotaTitle;
    QLabel* FQuotaMark;
    QLabel* FQuota;
    QFrame* FListsPanel;
    QFrame* FOtherPanel;
    QLabel* FOtherTitle;
    TCheckListPanel* FOther;
    QFrame* FCheckPanel;
    QLabel* FCheckTitle;
    TCheckListPanel* FCheck;
    QPushButton* FReceiptBtn;
    QToolButton* FOkBtn;
};

// Shows the receipt of a filing ("查看回执"); the filing query registers it. The
// review-result window offers the receipt only when a handler is set and the receipt
// template lies in the program folder.
using TReceiptHandler = std::function<void(int receiveID)>;
void SetReceiptHandler(TReceiptHandler handler);
const TReceiptHandler& ReceiptHandler();
