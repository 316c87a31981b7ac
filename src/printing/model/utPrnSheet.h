#pragma once

#include "data/utDataSet.h"
#include "printing/model/utInData.h"
#include "printing/model/utPrnSheetHost.h"
#include "printing/utReportLayout.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class QWidget;
class TPrnSheetCtrl;

// A print sheet of the open case: its design row, the tables it prints from and the
// permissions the controller gives it. It loads once, on its first activation; a
// failure leaves it inactive with ErrorText for the controller to show.
class TCustomPrnSheet {
public:
    explicit TCustomPrnSheet(TPrnSheetCtrl* ctrl);
    virtual ~TCustomPrnSheet();
    TCustomPrnSheet(const TCustomPrnSheet&) = delete;
    TCustomPrnSheet& operator=(const TCustomPrnSheet&) = delete;

    int RecID = 0;
    int PrnSheetID = 0;
    QString PrnSheetName;
    int PrnSheetTypeID = 0;
    QString DefaultPrintName;
    int Copies = 1;
    bool Disabled = false;
    bool AutoPrint = false;
    std::vector<std::unique_ptr<TInData>> Datas;
    TPrnSheetCtrl* Ctrl = nullptr;
    QWidget* HostPanel = nullptr;
    QString SourceKey;
    TDataSetPtr Design;
    QString VersionString;
    QString ErrorText;

    bool Active() const { return FActive; }
    // The table of that name (without regard to case), or nullptr.
    TInData* DataByName(const QString& tableName) const;
    bool HasTopDetail() const;
    bool HasSubDetail() const;
    // The all-detail-rows mode of the design row (Property bit value 4).
    bool AllDetailRows() const { return FAllDetailRows; }

    virtual void SetActive(bool active);
    virtual void SetHostPanel(QWidget* panel);
    // 0 first, 1 prior, 2 next, 3 last page.
    virtual void MovePage(int kind);
    virtual int GetPageNo() const;
    virtual void GotoPage(int page);
    virtual void SetOnPageChange(std::function<void()> handler);
    virtual void SetZoomMode(int mode);
    virtual int GetZoomPercent() const;
    virtual void SetZoomPercent(int percent);
    virtual int GetZoomMode() const;
    virtual bool GetOverPrint() const;
    virtual void SetOverPrint(bool overPrint);
    virtual void LoadTemplate() = 0;
    virtual void ReadDesign() = 0;
    virtual void Render() = 0;
    virtual void SelectVersions();
    virtual void ApplyVersions(const QString& text);
    virtual void PrintSheet();
    virtual int PageCount() const { return 0; }

protected:
    // The design row's Content, or a null array.
    QByteArray DesignContent() const;
    // Loads the tables listed in SourceKey for the case, filtered on their current
    // versions; report sheets also link detail tables to their masters.
    void LoadData(bool detailLinks);
    // Shows ErrorText when the controller shows messages.
    void ReportError();
    // The preview the page and zoom commands act on; none in the base.
    virtual TPageView* PageView() const { return nullptr; }

    bool FActive = false;
    bool FAllDetailRows = false;
};

// A sheet laid out as a banded report.
class TReportPrnSheet : public TCustomPrnSheet {
public:
    explicit TReportPrnSheet(TPrnSheetCtrl* ctrl);
    ~TReportPrnSheet() override;

    void SetActive(bool active) override;
    void SetHostPanel(QWidget* panel) override;
    bool GetOverPrint() const override { return FOverPrint; }
    void SetOverPrint(bool overPrint) override;
    void LoadTemplate() override;
    void ReadDesign() override;
    void Render() override;
    void SelectVersions() override;
    void ApplyVersions(const QString& text) override;
    void PrintSheet() override;
    int PageCount() const override;

protected:
    TPageView* PageView() const override { return FView.get(); }

public:
    // The pages as last generated (nullptr before the first rendering).
    std::shared_ptr<const TReportDocument> Document() const { return FDocument; }
    const TRptReport& Report() const { return FReport; }
    const QByteArray& HeaderBuffer() const { return FReport.Header; }
    TReportView* View() const { return FView.get(); }
    // The pipeline the report prints its rows from.
    QString MainPipeline() const;
    // Generates the pages again from the tables as they are now.
    void Regenerate();

private:
    TRptReport FReport;
    std::shared_ptr<const TReportDocument> FDocument;
    std::unique_ptr<TReportView> FView;
    bool FOverPrint = false;
};

// A sheet kept as a word-processor template: the template is written to a work file
// in the sheet's private folder, filled through the word processor (TEditor) with the
// case's values and shown as PDF, or printed through the word processor. The folder
// goes with the sheet.
class TWordPrnSheet : public TCustomPrnSheet {
public:
    explicit TWordPrnSheet(TPrnSheetCtrl* ctrl);
    ~TWordPrnSheet() override;

    void SetActive(bool active) override;
    void SetHostPanel(QWidget* panel) override;
    void LoadTemplate() override;
    void ReadDesign() override;
    void Render() override;
    void SelectVersions() override;
    void PrintSheet() override;
    int PageCount() const override;

    // The template's bytes as stored.
    const QByteArray& Template() const { return FTemplate; }
    // The work file (the filled document after a rendering) and its PDF; empty before.
    QString WorkFile;
    QString PdfFile() const { return FPdfFile; }
    // Opens the filled document in the word processor for the clerk to edit.
    void OpenForEditing() const;
    // The fill's failure, if any (the clerk saw it once).
    QString FillError() const { return FFillError; }

private:
    TPageView* PageView() const override { return FView.get(); }
    // Fills the work file anew from the template and exports it; prints when asked.
    void Fill(bool print);

    QByteArray FTemplate;
    std::unique_ptr<QTemporaryDir> FWork;
    std::unique_ptr<TPdfView> FView;
    QString FPdfFile;
    QString FFillError;
};
