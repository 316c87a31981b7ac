#include "utPrintService.h"

#include <QPrinterInfo>

#ifdef QX_HAVE_CUPS
#include <cups/cups.h>
#endif

bool PrintSchedulerRunning() {
#ifdef QX_HAVE_CUPS
    // A connection to the scheduler is what every print job needs first; a scheduler
    // that does not accept one within a few seconds is as good as stopped.
    http_t* http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
#else
    return true;
#endif
}

QString ChoosePrinter(const QString& preferred) {
    if (!preferred.isEmpty() && QPrinterInfo::availablePrinterNames().contains(preferred))
        return preferred;
    return QPrinterInfo::defaultPrinterName();
}
