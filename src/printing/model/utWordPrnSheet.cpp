/*
 * Turns a stored template into a filled document and its PDF. LoadTemplate reads the template and
 * names the work file; Fill then writes the template there, lets a TEditor replace the
 * placeholders with values from Datas, optionally prints, and exports the PDF for the view.
 * Rendering, a new choice of versions and printing all go through Fill, so LoadTemplate has to
 * come first. Most failures after the editor exists end up in ErrorText, while file and export
 * errors are thrown to the caller.
 */
#include "utPrnSheet.h"

#include "data/utDataField.h"
#include "data/utPrintLoaders.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "printing/model/utPrintService.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/office/utEditor.h"
#include "printing/office/utOffice.h"
#include "printing/utReportEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// The sheet's tables as a template fill sees them: single values and pictures from
// the first table, columns from the detail table that holds the field.
class TSheetFillSource : public IFillSource {
public:
    explicit TSheetFillSource(const std::vector<std::unique_ptr<TInData>>& datas) : FDatas(datas) {}

    // An unknown field and an empty table are told apart: the first sets readable to false, the
    // second leaves it true and gives empty text.
    QString SingleText(const QString& name, const QString& format, bool& readable) override {
        TDataField* field = FirstField(name);
        readable = field != nullptr;
        if (!field || FDatas.front()->Dataset->IsEmpty())
            return QString();
        return FormatFieldValue(*field, format);
    }

    // The kind and the emptiness of the table are checked before the value is read; bytes stays
    // untouched when the result is false.
    bool SinglePicture(const QString& name, QByteArray& bytes) override {
        TDataField* field = FirstField(name);
        if (!field || field->Kind() != TFieldKind::Blob || FDatas.front()->Dataset->IsEmpty() ||
            field->IsNull())
            return false;
        bytes = field->AsBytes();
        return true;
    }

    QStringList ColumnTexts(const QString& name, const QString& format) override {
        if (FDatas.empty())
            throw EQxError(QStringLiteral("没有可填入的数据表"));
        TInData* table = FDatas.front().get();
        for (const auto& d : FDatas) {
            // The position equals FieldNames.size() when nothing matches and 0 for the key column;
            // neither selects the table. With the names ID and Price, "price" gives 1 and ends the
            // search. When no table qualifies, the first one is used.
            const qsizetype at =
                std::find_if(d->FieldNames.cbegin(), d->FieldNames.cend(),
                             [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; }) -
                d->FieldNames.cbegin();
            // The key column comes first: a detail table holds the field after it.
            if (at > 0 && at < d->FieldNames.size()) {
                table = d.get();
                break;
            }
        }
        TDataSet& ds = *table->Dataset;
        TDataField* field = ds.FindField(name);
        if (!field)
            throw EQxError(QStringLiteral("数据表%1中没有字段%2").arg(table->TableName, name));
        QStringList texts;
        // The loop moves the cursor of a dataset shared with the rest of the sheet. The bookmark
        // puts it back, so that single values read later still come from the same row.
        const TBookmark at = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            texts << FormatFieldValue(*field, format);
        if (ds.BookmarkValid(at))
            ds.GotoBookmark(at);
        return texts;
    }

private:
    TDataField* FirstField(const QString& name) const {
        return FDatas.empty() ? nullptr : FDatas.front()->Dataset->FindField(name);
    }

    // Held by reference: the source must not outlive the sheet's Datas, and it sees their current
    // rows.
    const std::vector<std::unique_ptr<TInData>>& FDatas;
};

QString Quoted(const QString& name) {
    return QStringLiteral("表格\"%1\"").arg(name);
}

// The office finds the format by the file's name first: the work file is named after
// what the template holds.
QString TemplateSuffix(const QByteArray& bytes) {
    if (bytes.startsWith("{\\rtf"))
        return QStringLiteral(".rtf");
    // Both formats are zip archives, which begin with PK. Entry names stand uncompressed in a zip,
    // so "word/" can be found without unpacking.
    if (bytes.startsWith("PK"))
        return bytes.contains("word/") ? QStringLiteral(".docx") : QStringLiteral(".odt");
    if (bytes.startsWith("<?xml") || bytes.startsWith("<office:"))
        return QStringLiteral(".fodt");
    // Whatever was not recognised, an empty template included, is treated as the binary format.
    return QStringLiteral(".doc");
}

} // namespace

TWordPrnSheet::TWordPrnSheet(TPrnSheetCtrl* ctrl) : TCustomPrnSheet(ctrl) {}

// The view is released first because it may still show the PDF in the folder removed next.
TWordPrnSheet::~TWordPrnSheet() {
    FView.reset();
    // The work folder (template, filled document, PDF) goes with the sheet.
    FWork.reset();
}

void TWordPrnSheet::SetHostPanel(QWidget* panel) {
    TCustomPrnSheet::SetHostPanel(panel);
    IPrnSheetHost* host = Ctrl ? Ctrl->Host() : nullptr;
    // The old preview goes before its successor is created. The new one receives the current PDF
    // at once, so a change of panel needs no new fill.
    FView.reset();
    if (host && panel)
        FView = host->CreatePdfView(panel);
    if (FView)
        FView->SetFile(FPdfFile);
}

void TWordPrnSheet::SetActive(bool active) {
    if (FView && !(Ctrl && Ctrl->Printing))
        FView->SetVisible(active);
    TCustomPrnSheet::SetActive(active);
    // FActive is read after the base call: when activation fails, the view shown above is hidden
    // again.
    if (FView && !FActive)
        FView->SetVisible(false);
}

int TWordPrnSheet::PageCount() const {
    return FView ? FView->PageCount() : 0;
}

void TWordPrnSheet::ReadDesign() {
    TDataField* tag = Design ? Design->FindField(QStringLiteral("WordTag")) : nullptr;
    SourceKey = tag ? tag->AsString() : QString();
}

void TWordPrnSheet::LoadTemplate() {
    FTemplate = DesignContent();
    // The folder is made once and reused when the template is loaded again.
    if (!FWork) {
        FWork = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qx-prn-XXXXXX"));
        if (!FWork->isValid())
            throw EQxError(QStringLiteral("不能建立临时文件夹：") + FWork->errorString());
    }
    // The suffix depends on the bytes in FTemplate, so the template must be read before the name
    // is built. RecID 12 and PrnSheetID 3 give a name starting with Rec12Prn3.
    WorkFile = FWork->filePath(QStringLiteral("Rec%1Prn%2%3%4")
                                   .arg(RecID)
                                   .arg(PrnSheetID)
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhss")),
                                        TemplateSuffix(FTemplate)));
}

void TWordPrnSheet::Render() {
    Fill(Ctrl && Ctrl->Printing);
}

void TWordPrnSheet::SelectVersions() {
    TCustomPrnSheet::SelectVersions();
    // The clerk expects the chosen versions in the preview: fill again.
    if (FActive && !WorkFile.isEmpty())
        Fill(false);
}

// Printing fills the template again from the tables as they stand, instead of sending the existing
// PDF.
void TWordPrnSheet::PrintSheet() {
    if (FActive && !WorkFile.isEmpty())
        Fill(true);
}

// The former result is dropped before anything can fail, so an early return or an exception leaves
// no outdated PDF in the view or in FPdfFile.
void TWordPrnSheet::Fill(bool print) {
    TWaitCursor wait;
    FFillError.clear();
    FPdfFile.clear();
    if (FView)
        FView->SetFile(QString());
    QList<TFillField> fields;
    const TPrintFieldList list = LoadPrintFieldList(SourceKey.toInt());
    // Names and descriptions are paired by position. "A;B;" with "x" gives A with x and B with an
    // empty description, since value() returns an empty string past the end.
    const QStringList names = list.Names.split(u';', Qt::SkipEmptyParts);
    const QStringList descriptions = list.Descriptions.split(u';');
    for (int i = 0; i < names.size(); ++i)
        fields.append({names.at(i), descriptions.value(i)});

    // A previous fill has replaced the placeholders in this file, so each fill starts from the
    // stored template. A short write counts as a failure too.
    QFile::remove(WorkFile);
    QFile out(WorkFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(FTemplate) != FTemplate.size())
        throw EQxError(QStringLiteral("不能写入临时文件：") + QDir::toNativeSeparators(WorkFile));
    // Closing flushes the bytes to disk before the editor opens the same path.
    out.close();

    std::unique_ptr<TEditor> editor;
    try {
        editor = TEditor::Create();
    } catch (const EQxError& e) {
        // The sheet stays empty; the clerk learns once why.
        if (Ctrl && Ctrl->ShowMessages)
            ShowError(e.Message().section(u'\n', 0, 0));
        // ErrorText keeps the whole message, while the box above shows its first line; TOffice
        // puts the technical reason on the second.
        ErrorText = e.Message();
        return;
    }
    editor->SetVisible(false);
    editor->Open(WorkFile);
    TSheetFillSource source(Datas);
    try {
        editor->Fill(fields, source);
        editor->Save();
    } catch (const EQxError& e) {
        // What was saved is shown: the template itself when the fill stopped before
        // its end.
        FFillError = e.Message();
        ErrorText = QStringLiteral("RecID=%1 PrnSheetID=%2 %3:%4")
                        .arg(RecID)
                        .arg(PrnSheetID)
                        .arg(PrnSheetName, e.Message());
        // The half-filled document in memory is discarded and the file on disk opened again, so
        // the steps below still have an open document.
        editor->CloseDocument();
        editor->Open(WorkFile);
        ReportError();
    }
    if (print) {
        // A missing printer or a print error is reported but does not stop the PDF export below.
        const QString printer = ChoosePrinter(DefaultPrintName);
        if (printer.isEmpty()) {
            ErrorText = Quoted(PrnSheetName) + QStringLiteral(" 没有可用的打印机！");
            ReportError();
        } else {
            try {
                editor->SetPrinter(printer);
                // A configured count of 0 or less still prints one copy.
                editor->PrintOut(qMax(1, Copies));
            } catch (const EQxError&) {
                ErrorText = Quoted(PrnSheetName) + QStringLiteral(" 打印过程出现错误, 请检查打印机设置！");
                ReportError();
            }
        }
    }
    // The suffix is added to the full name, as in x.docx.pdf. FPdfFile is set after the export has
    // returned, so a thrown export leaves it empty.
    const QString pdf = WorkFile + QStringLiteral(".pdf");
    QFile::remove(pdf);
    editor->ExportPdf(pdf);
    editor->CloseDocument();
    FPdfFile = pdf;
    if (FView) {
        FView->SetFile(FPdfFile);
        FView->SetVisible(FActive && !(Ctrl && Ctrl->Printing));
    }
}

void TWordPrnSheet::OpenForEditing() const {
    if (WorkFile.isEmpty() || !QFile::exists(WorkFile))
        throw EQxError(QStringLiteral("表单还没有填好的文档"));
    // The clerk's own office, with the clerk's profile: not the program's hidden one.
    const QString program = QDir(TOffice::ProgramDir()).filePath(QStringLiteral("soffice"));
    // The detached process outlives this call and edits WorkFile itself. Saved changes last until
    // the next Fill rewrites that file or the sheet removes its folder.
    if (!QProcess::startDetached(program, {WorkFile}))
        throw EQxError(QString::fromUtf8(NoWordProcessorText));
}
