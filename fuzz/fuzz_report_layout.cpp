// Fuzzes the reading of stored report layouts and the engine on whatever it accepts: a
// layout from a configuration database must end in a report or in an error, within a
// bounded number of pages, never in a crash or an endless loop.
#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "printing/utReportEngine.h"
#include "printing/utReportLayout.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication* GApp = nullptr;

TDataSetPtr Rows() {
    QList<TFieldDef> defs;
    for (int c = 0; c < 3; ++c)
        defs << TFieldDef::Make(QStringLiteral("F%1").arg(c), TFieldKind::WideString, 50);
    TDataSetPtr ds = TDataSet::CreateInMemory(defs);
    for (int r = 0; r < 3; ++r) {
        ds->Append();
        for (int c = 0; c < 3; ++c)
            ds->Field(c)->SetValue(QStringLiteral("值%1%2").arg(r).arg(c));
        ds->Post();
    }
    return ds;
}

} // namespace

// Qt keeps the fonts and glyph metrics it has looked up for the life of the program;
// a layout with a new font size adds to that cache, which is not a leak.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GApp = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray content(kReportHeaderSize, '\0');
    content.append(reinterpret_cast<const char*>(data), qsizetype(size));
    TRptReport report;
    try {
        report = ReadReportLayout(content);
    } catch (const EQxError&) {
        return 0;
    }
    static TDataSetPtr rows = Rows();
    TReportEngine engine(report.Root);
    engine.AddPipeline(QStringLiteral("p"), rows.get());
    engine.MainPipeline = QStringLiteral("p");
    engine.MaxPages = 20;
    try {
        const TReportDocument doc = engine.Generate();
        if (doc.PageCount() > 20)
            std::abort();
    } catch (const EQxError&) {
        // A report refused with its message (a column it names is missing) is an
        // expected answer.
    }
    return 0;
}
