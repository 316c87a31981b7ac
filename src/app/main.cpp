/*
 * Starts the desktop program: checks for a display, sets up the Qt application and its
 * translations, and passes the program folder and an optional case file to RunReportData, whose
 * result becomes the exit code.
 */
#include "platform/utTranslations.h"
#include "shell/utStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Must come before QApplication, which ends the process itself when it cannot reach a display.
    // Setting QT_QPA_PLATFORM, for instance to offscreen, skips the test.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "电子报件平台 needs a graphical display, and none was found (DISPLAY is not set).\n"
                     "Start it from a desktop session, or under a virtual display: xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ReportData"));
    QApplication::setOrganizationName(QStringLiteral("Norvalis"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ReportData"));
    QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    if (!programDir.endsWith(QLatin1Char('/')))
        programDir += QLatin1Char('/');
    InstallQtTranslations(programDir);
    // The desktop's open action hands over one case file.
    const QStringList arguments = QCoreApplication::arguments();
    // A first argument with a leading dash is not taken as a file.
    const QString openFile =
        arguments.size() > 1 && !arguments.at(1).startsWith(QLatin1Char('-')) ? arguments.at(1) : QString();
    return RunReportData(programDir, QString(), openFile);
}
