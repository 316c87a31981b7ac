#pragma once

#include "printing/model/utPrnSheetHost.h"

#include <QDialog>

class QCheckBox;
class QTreeWidget;

// "版本选择": the versions (detail rows) of each detail table of a print sheet, to be
// ticked for printing (multiple choice) or one chosen (single choice).
class TPrnSelVerForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrnSelVerForm(QWidget* parent = nullptr);

    QList<TPrnVerInfo> Versions;
    int ChoiceMode = 1; // 1 multiple choice
    bool BlankOutput = false;

    // Builds the tree from Versions.
    void Fill();
    // Shows the dialog over the list; on OK fills Selected of every entry and the
    // blank-output flag. False when cancelled.
    static bool Execute(QList<TPrnVerInfo>& versions, bool& blankOutput, QWidget* parent);

    QTreeWidget* VerTree() const { return FTree; }
    QCheckBox* BlankCheck() const { return FBlank; }

private:
    void SetAll(bool ticked);
    void Accept();

    QTreeWidget* FTree;
    QCheckBox* FBlank;
};
