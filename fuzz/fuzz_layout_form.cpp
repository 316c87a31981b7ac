// Fuzzes whole sheet layouts through the form builder, the way a sheet loads them: any
// bytes give a built form, or reported stream errors; then the plain layout the sheet
// falls back on must show every field. Never a crash.
#include "platform/qxError.h"
#include "sheets/controllers/utPlainLayout.h"
#include "sheets/controls/utFormBuilder.h"
#include "sheets/controls/utLayoutControl.h"
#include "sheets/fields/utCustomField.h"

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_layout_form";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The fields of a small sheet: plain, a check box, a detail table, a hidden one and
// a column of the detail table (the last two get no row of their own).
std::vector<std::unique_ptr<TCustomField>> Fields() {
    std::vector<std::unique_ptr<TCustomField>> fields;
    auto add = [&](int id, const char* name, int kind, int senior, bool visible) {
        auto f = std::make_unique<TCustomField>();
        f->InFieldID = id;
        f->InFieldName = QString::fromLatin1(name);
        f->InFieldDescription = QStringLiteral("字段") + QString::number(id);
        f->InFieldTypeID = kind;
        f->SeniorInFieldID = senior;
        f->Visible = visible;
        fields.push_back(std::move(f));
    };
    add(1, "SQR", 101, 0, true);
    add(2, "YGZ", 123, 0, true);
    add(3, "CLQD", 102, 0, true);
    add(4, "NB", 101, 0, false);
    add(5, "CLMC", 101, 3, true);
    return fields;
}

bool HasControlTagged(QWidget* host, int tag) {
    for (QWidget* w : host->findChildren<QWidget*>())
        if (TLayoutControl* c = LayoutControl(w); c && c->Tag == tag)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    if (size == 0)
        return 0;
    // The first byte chooses the loading mode, as NewSaveFlag does.
    const bool containers = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QWidget host;
    bool damaged = false;
    try {
        TFormBuilder builder(&host, 101);
        if (containers) {
            const qsizetype half = bytes.size() / 2;
            builder.LoadContainerStreams(bytes.left(half), bytes.mid(half));
        } else {
            builder.LoadComponentSequence(bytes);
        }
        damaged = !builder.StreamErrors().isEmpty() || builder.Controls().isEmpty();
    } catch (const EQxError&) {
        damaged = true;
    }
    if (!damaged)
        return 0;
    for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const auto owned = Fields();
    QList<TCustomField*> fields;
    for (const auto& f : owned)
        fields << f.get();
    TFormBuilder plain(&host, 101);
    plain.LoadComponentSequence(PlainLayout(fields));
    Check(plain.Errors().isEmpty());
    for (const TCustomField* f : fields)
        Check(HasControlTagged(&host, f->InFieldID) == (f->Visible && f->SeniorInFieldID == 0));
    return 0;
}
