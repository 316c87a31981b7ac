// Builds a sheet layout of 500 controls (20 group boxes of 12 labelled edits, combo boxes
// and memos) from its binary stream, in both loading modes, shows it and waits for its
// first paint; prints the build time (target: under 50 ms) and the time to the layout
// on the screen.
#include "platform/utComponentStream.h"
#include "platform/utLayoutGraphics.h"
#include "qxBench.h"
#include "qxBenchPaint.h"
#include "sheets/controls/utFormBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TStreamProperty Prop(const char* name, const TStreamValue& value) {
    return {QString::fromLatin1(name), value};
}

// Gives a component the four bounds every control here needs; callers append what is particular to
// the kind.
TStreamComponent Make(const char* cls, const QString& name, int left, int top, int width, int height) {
    TStreamComponent c;
    c.ClassName = QString::fromLatin1(cls);
    c.Name = name;
    c.Properties = {Prop("Left", TStreamValue::FromInt(left)), Prop("Top", TStreamValue::FromInt(top)),
                    Prop("Width", TStreamValue::FromInt(width)),
                    Prop("Height", TStreamValue::FromInt(height))};
    return c;
}

// The group boxes with their controls as children (container form) or every component a
// root naming its parent in Hint (sequence form).
std::vector<TStreamComponent> Layout(bool sequence) {
    std::vector<TStreamComponent> roots;
    TStreamComponent box = Make("TScrollBox", QStringLiteral("ScrollBox1"), 0, 0, 1300, 2000);
    for (int g = 0; g < 20; ++g) {
        const QString groupName = QStringLiteral("gb%1").arg(g);
        // Places the groups in two columns of ten: g = 3 lands at left 12 + 640 = 652 and top 12 +
        // 190 = 202. The last one, g = 19, ends at 1722 + 180 = 1902, within the scroll box's
        // height of 2000.
        TStreamComponent group =
            Make("TGroupBox", groupName, 12 + (g % 2) * 640, 12 + (g / 2) * 190, 630, 180);
        group.Properties.push_back(
            Prop("Caption", TStreamValue::FromString(QStringLiteral("第%1组").arg(g + 1))));
        group.Properties.push_back(Prop("TabOrder", TStreamValue::FromInt(g)));
        std::vector<TStreamComponent> children;
        for (int i = 0; i < 6; ++i) {
            // The six cells fill two columns of three, downwards first: i = 4 has top 22 + 50 = 72
            // and left 310.
            const int top = 22 + (i % 3) * 50;
            const int left = (i / 3) * 310;
            TStreamComponent label =
                Make("TLabel", QStringLiteral("lbl%1_%2").arg(g).arg(i), left + 10, top + 4, 72, 12);
            label.Properties.push_back(
                Prop("Alignment", TStreamValue::FromIdent(QStringLiteral("taRightJustify"))));
            label.Properties.push_back(
                Prop("Caption", TStreamValue::FromString(QStringLiteral("字段名称%1：").arg(i))));
            children.push_back(label);
            // Cell 2 is a combo box, cell 5 a memo and the other four are edits. The memo is also
            // taller, 40 instead of 21.
            const char* cls = i == 2 ? "TDBComboBox" : i == 5 ? "TDBMemo" : "TDBEdit";
            TStreamComponent edit =
                Make(cls, QStringLiteral("ed%1_%2").arg(g).arg(i), left + 90, top, 200, i == 5 ? 40 : 21);
            edit.Properties.push_back(
                Prop("DataField", TStreamValue::FromString(QStringLiteral("F%1").arg(i))));
            edit.Properties.push_back(Prop("TabOrder", TStreamValue::FromInt(i)));
            // The tag differs for every input of the layout: group 3, cell 4 gets 10000 + 300 + 4
            // = 10304.
            edit.Properties.push_back(Prop("Tag", TStreamValue::FromInt(10000 + g * 100 + i)));
            if (i == 2)
                edit.Properties.push_back(
                    Prop("Items.Strings",
                         TStreamValue::FromStrings({QStringLiteral("甲"), QStringLiteral("乙")})));
            children.push_back(edit);
            TStreamComponent extra =
                Make("TLabel", QStringLiteral("unit%1_%2").arg(g).arg(i), left + 294, top + 4, 12, 12);
            extra.Properties.push_back(Prop("Caption", TStreamValue::FromString(QStringLiteral("元"))));
            children.push_back(extra);
            TStreamComponent check =
                Make("TDBCheckBox", QStringLiteral("ck%1_%2").arg(g).arg(i), left + 90, top + 25, 200, 17);
            check.Properties.push_back(Prop("Caption", TStreamValue::FromString(QStringLiteral("已核对"))));
            children.push_back(check);
        }
        // In the sequence form the group goes in ahead of its children, so the name their Hint
        // refers to has already appeared in the stream. The scroll box is not part of this form.
        if (sequence) {
            group.Properties.push_back(
                Prop("Hint", TStreamValue::FromString(QStringLiteral("InSheetEditForm"))));
            roots.push_back(group);
            for (TStreamComponent& child : children) {
                child.Properties.push_back(Prop("Hint", TStreamValue::FromString(groupName)));
                roots.push_back(child);
            }
        } else {
            // push_back stores a copy, so the group must have its children before it goes into the
            // box, and the box is added to the roots only after the last group.
            group.Children = children;
            box.Children.push_back(group);
        }
    }
    if (!sequence)
        roots.push_back(box);
    return roots;
}

// Walks the tree and counts everything except the scroll box, whose children still count. Both
// forms therefore give the same number.
int CountControls(const std::vector<TStreamComponent>& roots) {
    int n = 0;
    for (const TStreamComponent& r : roots) {
        n += r.ClassName == QLatin1String("TScrollBox") ? 0 : 1;
        n += CountControls(r.Children);
    }
    return n;
}

} // namespace

int main(int argc, char* argv[]) {
    // A platform that is already set is respected, so the layout can also be measured on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (bool sequence : {true, false}) {
        const std::vector<TStreamComponent> roots = Layout(sequence);
        // The stream is written once per form, outside the clock; the timed part starts from
        // finished bytes.
        const QByteArray stream = ComponentStream::WriteBinary(roots);
        std::vector<double> times;
        std::vector<double> painted;
        int controls = 0;
        for (int run = 0; run < 9; ++run) {
            // Every run builds into a new, empty window. The builder is declared after it and so
            // is destroyed before it.
            QWidget host;
            host.setFont(LayoutGraphics::DefaultLayoutFont());
            host.resize(1300, 900);
            QElapsedTimer timer;
            timer.start();
            TFormBuilder builder(&host, 999);
            if (sequence)
                builder.LoadComponentSequence(stream);
            else
                builder.LoadContainerStreams(stream, QByteArray());
            // The clock runs on after this reading, so the painted time below includes the build.
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!ShowAndWaitForPaint(host)) {
                std::fprintf(stderr, "the layout was never painted\n");
                return 1;
            }
            painted.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The builder's own count is printed beside that of the layout, so controls lost while
            // loading would show as a difference.
            controls = int(builder.Controls().size());
        }
        std::printf("%-20s %d controls (%d in the layout), %lld bytes, median of 9 runs:\n",
                    sequence ? "component sequence" : "container streams", controls, CountControls(roots),
                    static_cast<long long>(stream.size()));
        std::printf("  built                  %6.1f ms, best %6.1f ms (target < 50 ms)\n", Median(times),
                    *std::min_element(times.begin(), times.end()));
        std::printf("  built and first painted %6.1f ms, best %6.1f ms\n", Median(painted),
                    *std::min_element(painted.begin(), painted.end()));
    }
    return 0;
}
