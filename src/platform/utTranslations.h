#pragma once

#include <QString>

// Qt's own texts (file and print dialogs, message boxes, the context menus of edits)
// in the program's language: the system's language when it is Chinese, otherwise
// simplified Chinese, which then also becomes the default locale of the run.
// Translations are looked up in the program folder's "translations" folder first
// (an installation that brings its own), then in Qt's. Returns the file loaded, or
// an empty text when none was found (Qt then speaks English).
QString InstallQtTranslations(const QString& programDir);
