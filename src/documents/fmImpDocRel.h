#pragma once

#include "data/utRecData.h"

#include <QDialog>
#include <memory>

class QAction;
class QToolBar;
class TImpDocPageArea;
class TImpDocWorkSet;

// The document relation window: the pages of one document that a sheet refers to,
// edited without leaving the sheet (a modal window). It is the page area of the
// documents window for that single document, with its own tool bar and menu; it
// deletes pages without asking and prints without the pre-check. The opener reads
// the document number back when the window has closed.
class TImpDocRelForm : public QDialog {
    Q_OBJECT
public:
    TImpDocRelForm(const TRecItem& item, int userId, QWidget* parent = nullptr);
    ~TImpDocRelForm() override;

    // The document: its number (-1 unknown), its type (-1 unknown) and name.
    void SetDocument(int impDocNum, int impDocID, const QString& name);
    // 0 ready, 1 no storage path, 2 the storage path cannot be made (the opener says
    // so); the document's pages are listed and its first page shown.
    int Open();
    // The document shown (after Open and after every save).
    int ImpDocNum() const;

    TImpDocWorkSet* WorkSet() const { return FWorkSet.get(); }
    TImpDocPageArea* PageArea() const { return FPages; }
    QAction* Action(const QString& name) const;
    bool SaveDocuments();

    // Opens the window for a sheet's request and shows it modally; the document
    // number is written back into impDocNum. The open result (0 shown).
    static int ShowRelation(const TRecItem& item, int userId, const QString& caption, int& impDocNum,
                            int impDocID, const QString& name, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void UpdateCommands();
    void ShowDocument();

    std::unique_ptr<TImpDocWorkSet> FWorkSet;
    TImpDocPageArea* FPages;
    QToolBar* FBar;
    QAction* FSave;
    int FImpDocNum = -1;
    int FImpDocID = -1;
    QString FName;
    bool FClosed = false;
};

// Registers the relation window as the sheets' document relation hook.
void RegisterImpDocRelation();
