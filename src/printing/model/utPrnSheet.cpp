/*
 * Turns a stored print design and the rows of a case into pages, shows them in a view and prints
 * them. TCustomPrnSheet holds the loaded tables in Datas and runs the steps from SetActive: fetch
 * the design, ReadDesign, LoadData, LoadTemplate, ApplyVersions, Render. TReportPrnSheet fills in
 * the report's steps and keeps the generated FDocument, which the view and PrintSheet both use.
 * Version choices work by filtering or blanking the data sets, so the pages must be generated
 * again afterwards. Loading and printing failures leave their text in ErrorText.
 */
#include "utPrnSheet.h"

#include "data/utDataSource.h"
#include "data/utPrintLoaders.h"
#include "data/utSheetLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "printing/model/utPrintService.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/utReportEngine.h"
#include "printing/utReportOutput.h"

#include <QPrinter>

namespace {

// Columns a blanked version keeps: they say which case and version the empty form is.
bool KeptWhenBlanked(const QString& name) {
    for (const char* kept : {"RECID", "DETAILNUM1", "SENIORDETAILNUM", "GROUPSENIORID"})
        if (name.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Quoted(const QString& name) {
    return QStringLiteral("表格\"%1\"").arg(name);
}

} // namespace

// ---- TCustomPrnSheet ---------------------------------------------------------------------

TCustomPrnSheet::TCustomPrnSheet(TPrnSheetCtrl* ctrl) : Ctrl(ctrl) {}

TCustomPrnSheet::~TCustomPrnSheet() {
    // Detail tables linked to a master go before it.
    for (auto it = Datas.rbegin(); it != Datas.rend(); ++it)
        (*it)->Dataset->ClearMasterLink();
}

TInData* TCustomPrnSheet::DataByName(const QString& tableName) const {
    for (const auto& d : Datas)
        if (d->TableName.compare(tableName, Qt::CaseInsensitive) == 0)
            return d.get();
    return nullptr;
}

bool TCustomPrnSheet::HasTopDetail() const {
    for (const auto& d : Datas)
        if (d->IsTopDetail())
            return true;
    return false;
}

bool TCustomPrnSheet::HasSubDetail() const {
    for (const auto& d : Datas)
        if (d->IsDetail() && !d->IsTopDetail())
            return true;
    return false;
}

void TCustomPrnSheet::SetHostPanel(QWidget* panel) {
    HostPanel = panel;
}

void TCustomPrnSheet::MovePage(int kind) {
    TPageView* view = PageView();
    const int count = PageCount();
    if (!view || count == 0 || kind < 0 || kind > 3)
        return;
    const int now = view->PageNo();
    // Kinds 0 to 3 mean first, previous, next and last page. The clamps keep the target in range:
    // on page 5 of 5, next gives qMin(5, 6) = 5, and on page 1, previous gives qMax(1, 0) = 1.
    const int pages[] = {1, qMax(1, now - 1), qMin(count, now + 1), count};
    view->GotoPage(pages[kind]);
}

int TCustomPrnSheet::GetPageNo() const {
    return PageView() ? PageView()->PageNo() : 0;
}

void TCustomPrnSheet::GotoPage(int page) {
    if (TPageView* view = PageView())
        view->GotoPage(page);
}

void TCustomPrnSheet::SetOnPageChange(std::function<void()> handler) {
    if (TPageView* view = PageView())
        view->OnPageChange = std::move(handler);
}

void TCustomPrnSheet::SetZoomMode(int mode) {
    if (TPageView* view = PageView())
        view->SetZoomMode(mode);
}

int TCustomPrnSheet::GetZoomPercent() const {
    return PageView() ? PageView()->ZoomPercent() : 0;
}

void TCustomPrnSheet::SetZoomPercent(int percent) {
    if (TPageView* view = PageView())
        view->SetZoomPercent(percent);
}

int TCustomPrnSheet::GetZoomMode() const {
    return PageView() ? PageView()->ZoomMode() : zmOther;
}

bool TCustomPrnSheet::GetOverPrint() const {
    return false;
}
void TCustomPrnSheet::SetOverPrint(bool) {}
void TCustomPrnSheet::PrintSheet() {}

QByteArray TCustomPrnSheet::DesignContent() const {
    if (!Design || Design->IsEmpty())
        return QByteArray();
    TDataField* content = Design->FindField(QStringLiteral("Content"));
    if (!content || content->IsNull())
        return QByteArray();
    return content->AsBytes();
}

void TCustomPrnSheet::ReportError() {
    if (Ctrl && Ctrl->ShowMessages && !ErrorText.isEmpty())
        ShowWarning(ErrorText);
}

// Loads only while Datas is empty. Switching off just clears FActive and keeps the tables, so the
// next activation finds them and returns before loading, applying versions or rendering. A sheet
// without design content stays inactive with an empty ErrorText.
void TCustomPrnSheet::SetActive(bool active) {
    if (!active) {
        FActive = false;
        return;
    }
    if (!Datas.empty()) {
        FActive = true;
        return;
    }
    FActive = true;
    TWaitCursor wait;
    ErrorText.clear();
    try {
        Design = LoadPrintDesigns(0, QString::number(PrnSheetID));
        Design->First();
    } catch (const EQxError& e) {
        FActive = false;
        ErrorText = QStringLiteral("RecID=%1 PrnSheetID=%2 %3:%4")
                        .arg(RecID)
                        .arg(PrnSheetID)
                        .arg(PrnSheetName, e.Message());
        return;
    }
    if (DesignContent().isNull()) {
        FActive = false;
        return;
    }
    try {
        // The order matters: a report's ReadDesign sets the SourceKey that LoadData passes on,
        // versions can only filter tables already loaded, and Render reads the filtered rows.
        // Sheets of type 5 skip the master links.
        ReadDesign();
        LoadData(PrnSheetTypeID != 5);
        LoadTemplate();
        if (!VersionString.isEmpty())
            ApplyVersions(VersionString);
        Render();
    } catch (const std::exception& e) {
        FActive = false;
        const QString message = dynamic_cast<const EQxError*>(&e) ? static_cast<const EQxError&>(e).Message()
                                                                  : QString::fromUtf8(e.what());
        ErrorText = QStringLiteral("RecID=%1 PrnSheetID=%2 %3:%4")
                        .arg(RecID)
                        .arg(PrnSheetID)
                        .arg(PrnSheetName, message);
        // Half-loaded tables would make the next activation show a broken sheet: it
        // loads again from the start instead.
        for (auto it = Datas.rbegin(); it != Datas.rend(); ++it)
            (*it)->Dataset->ClearMasterLink();
        Datas.clear();
    }
}

void TCustomPrnSheet::LoadData(bool detailLinks) {
    for (auto it = Datas.rbegin(); it != Datas.rend(); ++it)
        (*it)->Dataset->ClearMasterLink();
    Datas.clear();
    const TPrintData data = LoadPrintData(SourceKey, RecID);
    FAllDetailRows = false;
    if (TDataField* property = Design ? Design->FindField(QStringLiteral("Property")) : nullptr) {
        bool ok = false;
        const int bits = property->Value().toInt(&ok);
        // Bit value 4 of Property keeps all versions: 6 & 4 is 4 and sets the flag, 3 & 4 is 0 and
        // does not. A value that is not a number counts as not set.
        FAllDetailRows = ok && (bits & 4);
    }
    const QStringList names = data.PhyNames.split(u';');
    const QStringList sheets = data.SheetNames.split(u';');
    const QStringList keys = data.Keys.split(u';');
    QList<QPair<QString, int>> current; // top detail table, its chosen DetailNum1
    // The three lists run parallel to Sets; one that is too short yields an empty name or key 0
    // through value(i). A sub-detail relies on its master coming earlier in Sets, because current
    // holds only the top tables met so far.
    for (int i = 0; i < data.Sets.size(); ++i) {
        auto d = std::make_unique<TInData>(names.value(i), data.Sets.at(i));
        TDataSet& ds = *d->Dataset;
        d->Backup = ds.Copy();
        ds.Last();
        d->FieldNames = ds.FieldNames();
        d->SheetKey = keys.value(i).toInt();
        d->SheetName = sheets.value(i);
        d->VersionField.clear();
        if (d->IsTopDetail() && !FAllDetailRows) {
            // The newest version prints unless the clerk chooses others.
            int n = 0;
            // With versions 1, 2 and 3 the filter below becomes DetailNum1 = 3; a table without
            // rows leaves n at 0.
            for (int num : d->DetailNums(false))
                n = qMax(n, num);
            d->CurrentDetailNum = n;
            ds.ApplyFilter(QStringLiteral("%1 = %2").arg(d->DetailKeyField).arg(n));
            ds.Locate(d->DetailKeyField, n);
            current.append({d->TableName, n});
        } else if (d->IsSubDetail() && !FAllDetailRows) {
            // Detail tables are named after their master's table, a "D" and the field.
            for (const auto& [table, n] : std::as_const(current)) {
                // A top table T1 at version 3 claims T1DA, whose name contains T1D, and filters it
                // to SeniorDetailNum = 3. The first match in load order wins.
                if (d->TableName.contains(table + u'D', Qt::CaseInsensitive)) {
                    ds.ApplyFilter(QStringLiteral("SeniorDetailNum = %1").arg(n));
                    break;
                }
            }
        } else if (d->IsTopDetail()) {
            ds.First();
        }
        Datas.push_back(std::move(d));
    }
    if (!detailLinks)
        return;
    QString ids = SourceKey;
    ids.replace(u',', u';');
    const TDataSetPtr links = LoadLinkedFields(ids);
    for (links->First(); !links->Eof(); links->Next()) {
        TInData* detail = DataByName(links->FieldByName(QStringLiteral("PhySheetName")).AsString());
        QString masterName = links->FieldByName(QStringLiteral("SeniorPhySheetName")).AsString();
        if (masterName.isEmpty())
            masterName = links->FieldByName(QStringLiteral("MainPhySheetName")).AsString();
        TInData* master = DataByName(masterName);
        if (!detail || !master || detail == master || !master->IsDetail())
            continue;
        // The version filter goes, because from here on the master's current row picks the detail
        // rows by SeniorDetailNum; keeping both would pin the detail table to a single version.
        detail->Dataset->ApplyFilter(QString());
        detail->Dataset->SetMasterLink(master->DataSource.get(), QStringLiteral("DetailNum1"),
                                       QStringLiteral("SeniorDetailNum"));
    }
}

// Offers each table whose versions can be chosen on their own, hands the list to the host and
// turns the answer into filters or blanked rows. Linked sub-details are left out since they follow
// their master's current row.
void TCustomPrnSheet::SelectVersions() {
    QList<TPrnVerInfo> infos;
    QList<QPair<TInData*, QPair<QString, bool>>> saved; // to undo on cancel
    for (const auto& dp : Datas) {
        TInData& d = *dp;
        if (!(d.IsTopDetail() || (d.IsDetail() && !d.HasMasterLink())))
            continue;
        TDataSet& ds = *d.Dataset;
        // Rows blanked by an earlier choice come back before the host is asked. That choice is
        // still in the filter text, which was stored but switched off, so switching it on marks
        // the same versions as selected again.
        if (d.Modified) {
            d.RestoreFromBackup();
            d.Modified = false;
            if (!ds.Filter().isEmpty() && !ds.Filtered())
                ds.SetFiltered(true);
        }
        saved.append({&d, {ds.Filter(), ds.Filtered()}});
        // No filter means that no version has been picked. The condition on -1 is there to match
        // no row, so that DetailNums(true) returns nothing and the selection starts empty;
        // cancelling puts the state noted in saved back.
        if (ds.Filter().isEmpty() && !d.HasMasterLink())
            ds.ApplyFilter(d.DetailKeyField + QStringLiteral("= -1"));
        QStringList selected;
        for (int n : d.DetailNums(true))
            selected << QString::number(n);
        TPrnVerInfo info;
        info.SheetName = d.SheetName;
        info.TableName = d.TableName;
        info.CurrentDetailNum = d.CurrentDetailNum;
        info.Selected = selected.join(u';');
        TDataField* caption = d.VersionField.isEmpty() ? nullptr : ds.FindField(d.VersionField);
        const QList<int> all = d.DetailNums(false);
        for (int i = 0; i < all.size(); ++i) {
            QString text;
            if (caption) {
                // Index i counts rows of the unfiltered list in all, so the filter has to be off
                // while the caption is read; otherwise i could hit another version's row.
                const bool filtered = ds.Filtered();
                ds.SetFiltered(false);
                text = ds.ValueAt(i, caption->Index()).toString();
                ds.SetFiltered(filtered);
            }
            if (text.isEmpty())
                text = QStringLiteral("版本") + QString::number(all.at(i));
            info.Versions += QStringLiteral("%1=%2;").arg(all.at(i)).arg(text);
        }
        infos.append(info);
    }
    bool blank = false;
    IPrnSheetHost* host = Ctrl ? Ctrl->Host() : nullptr;
    if (!host || !host->SelectVersions(infos, blank)) {
        // Cancelled: what prints stays as it was before the dialog.
        for (const auto& [d, filter] : std::as_const(saved)) {
            d->Dataset->SetFilter(filter.first);
            d->Dataset->SetFiltered(filter.second && !filter.first.isEmpty());
        }
        return;
    }
    for (const TPrnVerInfo& info : std::as_const(infos)) {
        TInData* d = DataByName(info.TableName);
        if (!d)
            continue;
        TDataSet& ds = *d->Dataset;
        QList<int> chosen;
        for (const QString& s : info.Selected.split(u';', Qt::SkipEmptyParts))
            chosen << s.toInt();
        QStringList terms;
        for (int n : std::as_const(chosen))
            terms << QStringLiteral("%1=%2").arg(d->DetailKeyField).arg(n);
        // Selected "1;3" becomes "DetailNum1=1 or DetailNum1=3"; with nothing selected the
        // condition on -1 keeps the filter from being empty, which would let all rows through.
        const QString filter = terms.isEmpty() ? d->DetailKeyField + QStringLiteral(" = -1")
                                               : terms.join(QStringLiteral(" or "));
        if (blank) {
            // Every version prints; those not chosen as empty forms in their place.
            d->Modified = true;
            // The filter is stored for the next version choice but stays off: the loop below must
            // reach the rows not chosen, and those rows have to print as empty forms.
            if (!d->HasMasterLink())
                ds.SetFilter(filter);
            ds.SetFiltered(false);
            TDataField* key = ds.FindField(d->DetailKeyField);
            for (ds.First(); !ds.Eof(); ds.Next()) {
                if (!key || chosen.contains(key->AsInteger()))
                    continue;
                ds.Edit();
                for (int c = 0; c < ds.FieldCount(); ++c)
                    if (!KeptWhenBlanked(ds.Field(c)->FieldName()))
                        ds.Field(c)->Clear();
                ds.Post();
            }
            ds.First();
        } else if (!d->HasMasterLink()) {
            ds.ApplyFilter(filter);
        }
    }
}

// The text is a list of items split by semicolons, each a sheet key or table name with version
// numbers after hyphens. "12-1-3" means key 12, versions 1 and 3: top details of that sheet get
// "DetailNum1=1 or DetailNum1=3", its other tables without a master link "SeniorDetailNum=1 or
// SeniorDetailNum=3".
void TCustomPrnSheet::ApplyVersions(const QString& text) {
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList tokens = item.split(u'-', Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        bool isNumber = false;
        const int number = tokens.first().toInt(&isNumber);
        const QStringList values = tokens.mid(1);
        TInData* named = isNumber ? nullptr : DataByName(tokens.first());
        if (!isNumber && !named)
            continue;
        // The name of a table that is no top detail filters just that table by its own version
        // numbers, and a key below 1 is skipped. A top detail's name stands for its whole sheet
        // through SheetKey.
        if ((named && !named->IsTopDetail()) || (isNumber && number < 1)) {
            if (!named)
                continue;
            QStringList terms;
            for (const QString& v : values)
                terms << QStringLiteral("%1=%2").arg(named->DetailKeyField, v.trimmed());
            named->Dataset->ApplyFilter(terms.join(QStringLiteral(" or ")));
            continue;
        }
        const qint32 key = isNumber ? number : named->SheetKey;
        bool any = false;
        for (const auto& d : Datas) {
            if (d->SheetKey != key)
                continue;
            any = true;
            QStringList terms;
            if (d->IsTopDetail()) {
                for (const QString& v : values)
                    terms << QStringLiteral("%1=%2").arg(d->DetailKeyField, v.trimmed());
            } else if (!d->HasMasterLink()) {
                for (const QString& v : values)
                    terms << QStringLiteral("SeniorDetailNum=%1").arg(v.trimmed());
            } else {
                continue;
            }
            d->Dataset->ApplyFilter(terms.join(QStringLiteral(" or ")));
        }
        (void)any;
    }
}

// ---- TReportPrnSheet ---------------------------------------------------------------------

TReportPrnSheet::TReportPrnSheet(TPrnSheetCtrl* ctrl) : TCustomPrnSheet(ctrl) {}

TReportPrnSheet::~TReportPrnSheet() {
    FView.reset();
}

void TReportPrnSheet::SetHostPanel(QWidget* panel) {
    TCustomPrnSheet::SetHostPanel(panel);
    IPrnSheetHost* host = Ctrl ? Ctrl->Host() : nullptr;
    FView.reset();
    if (host && panel)
        FView = host->CreateReportView(panel);
    // Without a host or panel, or if the host returns nothing, a plain TReportViewState fills in,
    // so FView is set after this call. Pages that exist already are handed to the new view without
    // generating them again.
    if (!FView)
        FView = std::make_unique<TReportViewState>();
    if (FDocument)
        FView->SetDocument(FDocument);
}

// The view is switched before the loading and hidden again if the base class ended inactive, so a
// failed sheet shows no view. While Ctrl is printing, activation does not make the view visible.
void TReportPrnSheet::SetActive(bool active) {
    if (FView && !(Ctrl && Ctrl->Printing))
        FView->SetVisible(active);
    TCustomPrnSheet::SetActive(active);
    if (FView && !FActive)
        FView->SetVisible(false);
}

void TReportPrnSheet::SetOverPrint(bool overPrint) {
    if (overPrint == FOverPrint)
        return;
    FOverPrint = overPrint;
    // The pages stay as made: only their drawing leaves the form's parts out.
    if (FView)
        FView->SetOverPrint(overPrint);
}

int TReportPrnSheet::PageCount() const {
    return FDocument ? FDocument->PageCount() : 0;
}

void TReportPrnSheet::ReadDesign() {
    TDataField* ids = Design ? Design->FindField(QStringLiteral("InSheetIDs")) : nullptr;
    SourceKey = ids ? ids->AsString() : QString();
}

void TReportPrnSheet::LoadTemplate() {
    FReport = ReadReportLayout(DesignContent());
    // Every report and sub-report prints its form even without rows.
    FReport.Root->NoData = TRptNoData::BlankReport;
    for (TRptSection* sub : FReport.Root->SubReports())
        sub->NoData = TRptNoData::BlankReport;
}

// Picks the table whose rows drive the report. A layout with a section sub-report keeps its own
// pipeline; otherwise the first top detail wins, then the first table that is no detail, and the
// layout's pipeline is the last resort.
QString TReportPrnSheet::MainPipeline() const {
    if (!FReport.Root)
        return QString();
    if (FReport.Root->HasSectionSubReport())
        return FReport.Root->Pipeline;
    for (const auto& d : Datas)
        if (d->IsTopDetail())
            return d->TableName;
    for (const auto& d : Datas)
        if (!d->IsDetail())
            return d->TableName;
    return FReport.Root->Pipeline;
}

// Reads the data sets as they are filtered, linked and blanked at this moment, so a change of
// versions needs another call. The engine gets plain pointers to data sets that Datas holds, which
// works because it lives only for this call.
void TReportPrnSheet::Regenerate() {
    if (!FReport.Root)
        return;
    TReportEngine engine(FReport.Root);
    for (const auto& d : Datas)
        engine.AddPipeline(d->PipelineName(), d->Dataset.get());
    engine.MainPipeline = MainPipeline();
    IPrnSheetHost* host = Ctrl ? Ctrl->Host() : nullptr;
    if (host)
        engine.OnPage = [host](int) {
            host->KeepAlive();
        };
    auto document = std::make_shared<TReportDocument>(engine.Generate());
    FDocument = document;
    if (FView) {
        FView->SetOverPrint(FOverPrint);
        FView->SetDocument(FDocument);
    }
}

void TReportPrnSheet::Render() {
    Regenerate();
    // In a print run, activating the sheet is what prints it. A sheet whose tables are already
    // loaded returns early from SetActive, so it does not print a second time this way.
    if (Ctrl && Ctrl->Printing)
        PrintSheet();
}

void TReportPrnSheet::SelectVersions() {
    TCustomPrnSheet::SelectVersions();
    Regenerate();
}

void TReportPrnSheet::ApplyVersions(const QString& text) {
    TCustomPrnSheet::ApplyVersions(text);
    // On the first activation there is no document yet and Render follows anyway, so generating
    // here would do the work twice.
    if (FDocument)
        Regenerate();
}

void TReportPrnSheet::PrintSheet() {
    ErrorText.clear();
    if (!PrintSchedulerRunning()) {
        ErrorText = Quoted(PrnSheetName) + QStringLiteral(" Print Spooler服务没有启动,无法打印!");
        ReportError();
        return;
    }
    const QString printerName = ChoosePrinter(DefaultPrintName);
    if (printerName.isEmpty()) {
        ErrorText = Quoted(PrnSheetName) + QStringLiteral(" 没有可用的打印机！");
        ReportError();
        return;
    }
    if (!FDocument || FDocument->PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setCopyCount(qMax(1, Copies));
    printer.setDocName(PrnSheetName);
    printer.setFullPage(true);
    // The full range is set before ConfirmPrint so that the host starts from it; a bound that is 0
    // afterwards falls back to the first or last page.
    printer.setFromTo(1, FDocument->PageCount());
    IPrnSheetHost* host = Ctrl ? Ctrl->Host() : nullptr;
    const bool asked = !(Ctrl && Ctrl->Printing);
    if (asked && host && !host->ConfirmPrint(printer, FDocument->PageCount()))
        return;
    if (!printer.isValid()) {
        ErrorText = Quoted(PrnSheetName) + QStringLiteral(" 没有可用的打印机！");
        ReportError();
        return;
    }
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : FDocument->PageCount();
    // Painting can end without success both on a cancel and on a failure; the separate flag keeps
    // a cancel from being reported as an error.
    bool cancelled = false;
    bool ok = false;
    try {
        ok = PaintReportPages(printer, *FDocument, FOverPrint, from, to, [&](int page) {
            if (host && !host->PrintProgress(PrnSheetName, page, FDocument->PageCount())) {
                cancelled = true;
                return false;
            }
            return true;
        });
    } catch (const EQxError&) {
        ok = false;
    }
    if (cancelled)
        printer.abort();
    if (!ok && !cancelled) {
        ErrorText = Quoted(PrnSheetName) + QStringLiteral(" 打印过程出现错误, 请检查打印机设置！");
        ReportError();
    }
}
