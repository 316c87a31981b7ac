#pragma once

#include "printing/office/utEditor.h"

#include <QHash>
#include <memory>

// A cell of a text table as the office reports it (tests and checks read filled
// documents back through it).
struct TOfficeCell {
    QString Name; // "B2"
    QString Text;
    bool LeftLine = false;
    bool TopLine = false;
    bool Struck = false; // some of its text is struck through
};

// The editor over LibreOffice Writer in the office process of TOffice. Placeholders
// are found with the office's regular expressions; table columns, splits, borders and
// inline pictures go through Writer's text tables and graphic objects.
class TOfficeEditor : public TEditor {
public:
    TOfficeEditor();
    ~TOfficeEditor() override;

    void SetVisible(bool) override {}
    void Open(const QString& fileName) override;
    void Fill(const QList<TFillField>& fields, IFillSource& source) override;
    bool ReplaceFirst(const QString& text, const QString& value) override;
    void Save() override;
    void ExportPdf(const QString& pdfFile) override;
    void SetPrinter(const QString& name) override;
    void PrintOut(int copies) override;
    void CloseDocument() override;

    // Reading a document back.
    int TableCount() const;
    QList<TOfficeCell> TableCells(int table) const;
    // The text of the body (tables included) and of the first page's header.
    QString BodyText() const;
    QString HeaderText() const;
    int GraphicCount() const;
    // The fill set the merge marker (a cell merged by flag A).
    bool Merged() const { return FMerged; }

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
    QString FPrinter;
    bool FMerged = false;
};
