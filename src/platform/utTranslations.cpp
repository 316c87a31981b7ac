/*
 * Loads Qt's own translation catalogue for a Chinese locale and installs it in the application
 * object, taking the first folder that has one.
 */
#include "utTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString InstallQtTranslations(const QString& programDir) {
    // The translator needs the application object as its parent and as the place to be installed,
    // so the call must come after that object is created; before that, even the default locale
    // stays unchanged.
    if (!QCoreApplication::instance())
        return QString();
    QLocale locale = QLocale::system();
    if (locale.language() != QLocale::Chinese) {
        locale = QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        QLocale::setDefault(locale);
    }
    QStringList folders;
    if (!programDir.isEmpty())
        folders << QDir(programDir).filePath(QStringLiteral("translations"));
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        // "qtbase" holds the texts of the widgets and dialogs; the locale's own
        // language (zh_TW, zh_HK) first, then plain "zh".
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator->filePath();
        }
    }
    delete translator;
    return QString();
}
