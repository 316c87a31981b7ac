#pragma once

#include "printing/utReportDocument.h"

#include <QList>
#include <QString>
#include <functional>

class QIODevice;
class QPagedPaintDevice;

// One document to write, with its own over-print choice.
struct TReportOutputPart {
    const TReportDocument* Document = nullptr;
    bool OverPrint = false;
};

// Writes the pages of one or several documents into one PDF file, each page on paper of
// its own size. The file is written under a temporary name and renamed when complete,
// so a failure never leaves half a PDF behind. Throws EQxError.
void WriteReportPdf(const QList<TReportOutputPart>& parts, const QString& fileName, const QString& title);
void WriteReportPdf(const TReportDocument& document, bool overPrint, const QString& fileName,
                    const QString& title);

// Paints pages fromPage..toPage (1-based, inclusive; 0 means to the end) onto a paged
// device that is already set up (printer or PDF writer): each page gets the paper size
// of the report page before it is begun. onPage is called before each page; when it
// answers false the output stops (cancelled). Returns false when cancelled or when the
// device refused a page. Throws EQxError when painting cannot begin.
bool PaintReportPages(QPagedPaintDevice& device, const TReportDocument& document, bool overPrint,
                      int fromPage, int toPage, const std::function<bool(int page)>& onPage = {});
