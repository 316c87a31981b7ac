#pragma once

#include <QString>

// The machine's printing service as the print sheets need it.

// True when the print scheduler answers (the CUPS scheduler named by the client
// settings, CUPS_SERVER included). Platforms without CUPS always answer true.
bool PrintSchedulerRunning();

// The printer a sheet prints on: the named one when it is installed, otherwise the
// default printer, otherwise none (empty).
QString ChoosePrinter(const QString& preferred);
