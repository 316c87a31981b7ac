/*
 * Shows the outcome of a data check: a coloured verdict line above a tree built from an XML
 * report. The constructor gets the text through LoadCheckReport(), parses it and lets AddNodes()
 * copy the elements into tree items. The parsed tree is needed just while the constructor runs,
 * since the items hold their own caption and state.
 */
#include "fmReportCheckResult.h"

#include "qxCheckMarks.h"

#include "exchange/client/utXmlTree.h"
#include "platform/utGbk.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// A named file takes precedence even when it cannot be opened: the result is then a null string,
// not reportText, and the form shows its unreadable-report item. UTF-8 is tried first because its
// byte patterns can be verified, while GBK would accept many UTF-8 sequences as wrong characters.
QString LoadCheckReport(const QString& reportFile, const QString& reportText) {
    if (reportFile.isEmpty())
        return reportText;
    QFile f(reportFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    return Gbk::IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : Gbk::Decode(bytes);
}

TReportCheckResultForm::TReportCheckResultForm(const QString& reportFile, const QString& reportText,
                                               const QString& verdictText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ReportCheckResultForm"));
    setWindowTitle(QStringLiteral("上报数据检查结果"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    FMark = new QLabel(this);
    FMark->setObjectName(QStringLiteral("imgVerdict"));
    FVerdict = new QLabel(verdictText, this);
    FVerdict->setObjectName(QStringLiteral("lblVerdict"));
    QFont bold = FVerdict->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    FVerdict->setFont(bold);
    // An exact match: any other wording, or even an added blank, gets the fail colour and mark.
    const bool passed = verdictText == QStringLiteral("符合规范");
    FVerdict->setStyleSheet(QStringLiteral("color: %1").arg((passed ? PassColor() : FailColor()).name()));
    FMark->setPixmap(CheckMark(passed ? 1 : 0, 32));
    head->addWidget(FMark);
    head->addWidget(FVerdict, 1);
    layout->addLayout(head);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("InfoTree"));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setIconSize(QSize(16, 16));
    layout->addWidget(FTree, 1);

    QString why;
    const std::unique_ptr<TXmlElement> root = ParseXml(LoadCheckReport(reportFile, reportText), &why);
    if (root) {
        AddNodes(*root, nullptr);
    } else {
        // A report that cannot be read is said so, rather than shown as an empty tree.
        auto* item = new QTreeWidgetItem(FTree, {QStringLiteral("检查报告无法读取：") + why});
        item->setIcon(0, QIcon(CheckMark(2, 16)));
    }
    FTree->expandAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 460);
}

// Walks the children, so the root itself gets no item. A null parent puts the items at the top
// level; the recursion is no deeper than the nesting ParseXml() admits.
void TReportCheckResultForm::AddNodes(const TXmlElement& element, QTreeWidgetItem* parent) {
    for (const auto& child : element.Children) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
        item->setText(0, child->Attribute(QStringLiteral("desc")));
        bool ok = false;
        const int state = child->Attribute(QStringLiteral("state")).trimmed().toInt(&ok);
        // The number is stored as read, but the icon knows three marks: "1" stores and draws 1,
        // "7" stores 7 and draws 2, and an empty or non-numeric state stores and draws 2.
        const int image = ok ? state : 2;
        item->setData(0, Qt::UserRole, image);
        item->setIcon(0, QIcon(CheckMark(image == 0 || image == 1 ? image : 2, 16)));
        AddNodes(*child, item);
    }
}
