#pragma once

#include "printing/utReportDocument.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// One detail table offered in the version dialog ("版本选择"): Versions holds one entry
// per row, "<DetailNum1>=<caption>;"; Selected the chosen numbers joined by ";".
struct TPrnVerInfo {
    QString SheetName;
    QString TableName;
    int CurrentDetailNum = 0;
    QString Versions;
    QString Selected;
};

// Zoom modes of a report preview.
enum TPrnZoomMode { zmWholePage = 0, zmPageWidth = 1, zmActualSize = 2, zmOther = 3 };

// A preview's page and zoom: the page shown and how large. The print window's
// commands act on it whatever the sheet shows.
class TPageView {
public:
    virtual ~TPageView() = default;
    virtual void SetVisible(bool visible) = 0;
    // 1-based; 0 without pages.
    virtual int PageNo() const = 0;
    virtual void GotoPage(int page) = 0;
    virtual int ZoomMode() const = 0;
    virtual void SetZoomMode(int mode) = 0;
    virtual int ZoomPercent() const = 0;
    virtual void SetZoomPercent(int percent) = 0;

    // Called whenever the page shown or the zoom changes.
    std::function<void()> OnPageChange;
};

// What a report sheet asks of its preview: the pages to show, the page shown and the
// zoom. The print window supplies a widget; without one (automatic printing, tests) the
// sheet keeps the same state in a TReportViewState.
class TReportView : public TPageView {
public:
    virtual void SetDocument(std::shared_ptr<const TReportDocument> document) = 0;
    virtual void SetOverPrint(bool overPrint) = 0;
};

// The view state without a widget: page width is taken as 100 %.
class TReportViewState : public TReportView {
public:
    void SetDocument(std::shared_ptr<const TReportDocument> document) override;
    void SetOverPrint(bool overPrint) override { FOverPrint = overPrint; }
    void SetVisible(bool visible) override { FVisible = visible; }
    int PageNo() const override { return FPageNo; }
    void GotoPage(int page) override;
    int ZoomMode() const override { return FZoomMode; }
    void SetZoomMode(int mode) override;
    int ZoomPercent() const override { return FZoomPercent; }
    void SetZoomPercent(int percent) override;

    bool Visible() const { return FVisible; }
    bool OverPrint() const { return FOverPrint; }
    const TReportDocument* Document() const { return FDocument.get(); }

private:
    void Changed();
    std::shared_ptr<const TReportDocument> FDocument;
    bool FOverPrint = false;
    bool FVisible = false;
    int FPageNo = 0;
    int FZoomMode = zmPageWidth;
    int FZoomPercent = 100;
};

// The preview of a word-processor sheet: the filled document exported as PDF.
class TPdfView : public TPageView {
public:
    // Shows the PDF file; an empty name shows nothing.
    virtual void SetFile(const QString& pdfFile) = 0;
    virtual int PageCount() const = 0;
};

// What the print sheet model asks of the window that shows it. The print window
// implements it; tests install a scripted one.
class IPrnSheetHost {
public:
    virtual ~IPrnSheetHost() = default;
    // The preview of a report sheet, created in the host panel.
    virtual std::unique_ptr<TReportView> CreateReportView(QWidget* hostPanel) = 0;
    // The preview of a word-processor sheet; none where nothing is shown.
    virtual std::unique_ptr<TPdfView> CreatePdfView(QWidget*) { return nullptr; }
    // The version dialog in multiple-choice mode: fills Selected of each entry and the
    // blank-output flag; false when cancelled.
    virtual bool SelectVersions(QList<TPrnVerInfo>& versions, bool& blankOutput) = 0;
    // The print dialog of a sheet printed on request (printer, copies, pages); false
    // when cancelled.
    virtual bool ConfirmPrint(QPrinter& printer, int pageCount) = 0;
    // Progress while pages go to the printer; false when the clerk cancels.
    virtual bool PrintProgress(const QString& sheetName, int page, int pageCount) = 0;
    // Long report generation lets the windows paint between pages.
    virtual void KeepAlive() {}
};
