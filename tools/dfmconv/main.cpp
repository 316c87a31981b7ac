/*
 * Converts component layouts between text and binary streams, or lists their component tree. The
 * input's content, not its file name, decides which reader main uses. Both readers return the same
 * kind of TStreamComponent roots, so the listing and the writers work alike for either form. An
 * EQxError from any of these steps ends with exit code 1, wrong usage with 2.
 */
#include "platform/qxError.h"
#include "platform/utComponentStream.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: dfmconv <input> <output>   text layout to binary stream, or binary to text\n"
                 "                                  (the direction follows the input; '-' is stdout)\n"
                 "       dfmconv --check <input>    reads the input and lists its components\n");
    return 2;
}

// Prints a parent before its children. The width applied to the empty string makes the indent:
// depth 2 gives four blanks.
void List(const TStreamComponent& c, int depth) {
    std::printf("%*s%s: %s (%d properties)\n", depth * 2, "", c.Name.toUtf8().constData(),
                c.ClassName.toUtf8().constData(), int(c.Properties.size()));
    for (const TStreamComponent& child : c.Children)
        List(child, depth + 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (check)
        args.removeFirst();
    if ((check && args.size() != 1) || (!check && args.size() != 2))
        return Usage();

    QFile in(args.at(0));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dfmconv: %s: %s\n", qPrintable(args.at(0)), qPrintable(in.errorString()));
        return 1;
    }
    const QByteArray input = in.readAll();
    try {
        const bool binary = ComponentStream::IsBinary(input);
        const std::vector<TStreamComponent> roots =
            binary ? ComponentStream::ReadBinary(input)
                   : ComponentStream::ReadText(ComponentStream::DecodeTextFile(input));
        if (check) {
            for (const TStreamComponent& root : roots)
                List(root, 0);
            return 0;
        }
        // The conversion is complete before the output is opened and truncated, so a layout that
        // fails to parse leaves an existing output file as it was, and input and output may be the
        // same path.
        const QByteArray output =
            binary ? ComponentStream::WriteText(roots).toUtf8() : ComponentStream::WriteBinary(roots);
        QFile out;
        const bool toStdout = args.at(1) == QLatin1String("-");
        // The comma expression sets the file name first and then yields the result of open.
        if (toStdout ? !out.open(stdout, QIODevice::WriteOnly)
                     : (out.setFileName(args.at(1)), !out.open(QIODevice::WriteOnly | QIODevice::Truncate))) {
            std::fprintf(stderr, "dfmconv: %s: %s\n", qPrintable(args.at(1)), qPrintable(out.errorString()));
            return 1;
        }
        if (out.write(output) != output.size()) {
            std::fprintf(stderr, "dfmconv: %s: %s\n", qPrintable(args.at(1)), qPrintable(out.errorString()));
            return 1;
        }
    } catch (const EQxError& e) {
        std::fprintf(stderr, "dfmconv: %s: %s\n", qPrintable(args.at(0)), qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
