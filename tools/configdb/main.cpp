/*
 * Turns the command line into one builder run, with the first argument as output and the rest as
 * source folders in running order; exits 2 on wrong usage, 1 on a failed build.
 */
#include "utConfigDbBuilder.h"

#include <QCoreApplication>
#include <cstdio>

// configdb <output database> <source folder>...
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: configdb <output database> <source folder>...\n");
        return 2;
    }
    args.removeFirst();
    const QString out = args.takeFirst();
    TConfigDbBuilder builder;
    if (!builder.Build(args, out)) {
        std::fprintf(stderr, "configdb: %s\n", builder.Error().toUtf8().constData());
        return 1;
    }
    std::printf("configdb: %s (%d statements)\n", out.toUtf8().constData(), builder.StatementCount());
    return 0;
}
