#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TXmlElement;

// "上报数据检查结果": the verdict of a data check and its report as a tree, every
// element below the report's root a node captioned with its desc and marked by its
// state (2, unknown, when the state is missing or not a number).
class TReportCheckResultForm : public QDialog {
    Q_OBJECT
public:
    // reportFile, when not empty, is read instead of reportText.
    TReportCheckResultForm(const QString& reportFile, const QString& reportText, const QString& verdictText,
                           QWidget* parent = nullptr);

    QTreeWidget* InfoTree() const { return FTree; }
    QLabel* VerdictLabel() const { return FVerdict; }

private:
    void AddNodes(const TXmlElement& element, QTreeWidgetItem* parent);

    QLabel* FVerdict;
    QLabel* FMark;
    QTreeWidget* FTree;
};

// The report text of a window: the file's content when a file is named (GBK or
// UTF-8), else the text.
QString LoadCheckReport(const QString& reportFile, const QString& reportText);
