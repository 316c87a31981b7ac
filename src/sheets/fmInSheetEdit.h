#pragma once

#include "data/utRecData.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QToolBar;
class QAction;

// The case window: where a case's input sheets are filled in. It receives a copy of
// the record set of the case it is opened for, prepares itself (OpenForm) and lives
// as an MDI child of the main window. A new report-data file gets its final name on
// the first save; closing a new file that was never saved deletes it.
class TInSheetEditForm : public QWidget {
    Q_OBJECT
public:
    explicit TInSheetEditForm(QWidget* parent = nullptr);
    ~TInSheetEditForm() override;

    void SetRecData(const TRecData& recData) { FRecData = recData; }
    const TRecData& RecData() const { return FRecData; }
    TRecData& RecData() { return FRecData; }
    void SetNewFile(bool isNew) { FNewFile = isNew; }
    bool NewFile() const { return FNewFile; }
    void SetWindowMode(int mode) { FWindowMode = mode; }
    int WindowMode() const { return FWindowMode; }

    // Prepares the window for its first record: 0 ready; 1 no sheet is configured;
    // 3 a sheet has no table in the report-data file; 5 nothing can be shown.
    int OpenForm();
    // The message an opener shows for a result of OpenForm (empty for 0).
    static QString OpenResultMessage(int result);

    // Saves every sheet; a new file is named first. False when the user cancelled
    // or the save failed (the window then stays as it was).
    bool SaveAll();
    // The close question; true when the window may close.
    Q_INVOKABLE bool CloseQuery();
    // Runs once when the window goes: a new file that was not saved is deleted.
    Q_INVOKABLE void FormClose();

    QStringList SheetNames() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateCaption();
    QString MenuCaption() const;

    TRecData FRecData;
    bool FNewFile = false;
    int FWindowMode = 0;
    bool FClosed = false;
    QToolBar* FToolBar = nullptr;
    QAction* FSaveBtn = nullptr;
    QAction* FSaveAllBtn = nullptr;
    QListWidget* FSheetTree = nullptr;
    QLabel* FSheetPanel = nullptr;
};
