#pragma once

#include "printing/utReportDocument.h"
#include "printing/utReportLayout.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class TDataField;
class TDataSet;

// A field's value as text in a display format (empty for a null value); reports and
// word-processor templates show values the same way.
QString FormatFieldValue(const TDataField& field, const QString& displayFormat);

// The banded report engine: lays a report out over the rows of its pipelines and
// makes its pages. A pipeline is a data set known by a name (the print sheets name
// them after their tables); the engine walks the visible rows of the pipeline of each
// section (filter and master link as the data set has them) and reads the current
// row of any other pipeline a component names.
//
// Pages are made in one pass; page numbers and the page count are settled when a
// page is painted, so "第 N 页 共 M 页" is right on every page.
class TReportEngine {
public:
    explicit TReportEngine(std::shared_ptr<const TRptSection> report);
    ~TReportEngine();

    // Names compare without regard to case.
    void AddPipeline(const QString& name, TDataSet* dataSet);
    TDataSet* Pipeline(const QString& name) const;

    // The pipeline of the report's own rows; the layout's when empty.
    QString MainPipeline;
    // Generation stops with an EQxError beyond this many pages (a damaged layout or a
    // runaway loop would otherwise fill the memory).
    int MaxPages = 5000;
    // Called after every page made, with the number of pages so far; long reports use
    // it to keep the windows painted.
    std::function<void(int)> OnPage;

    // Throws EQxError.
    TReportDocument Generate();

    // The type code of the display formats for a data-set column kind.
    static int FieldTypeCode(int fieldKind);

private:
    std::shared_ptr<const TRptSection> FReport;
    QHash<QString, TDataSet*> FPipelines; // lower-case name
};
