#pragma once

#include <QString>

// The configuration database an installed program works on. The program writes its
// filing history (tcReportHistory) into the configuration database, and an installed
// program folder cannot be written, so every user works on a copy in the user's data
// folder. When the shipped database differs from the one the copy was made from (an
// administrator installed a new configuration: its modification time or size changed),
// the shipped one replaces the copy after the copy's history rows have been carried
// into it; the copy it replaced stays beside it as "<copy>.bak" until the next
// replacement. What the copy was made from is kept in "<copy>.source".
struct TUserConfigDb {
    QString Path;      // the database to open
    bool Made = false; // the copy was made or replaced from the shipped database now
    int CarriedRows = 0;
    // Set when a newer shipped database could not be taken over: the user goes on with
    // the copy as it was, and is told why.
    QString Warning;
};

// Prepares copy from shipped as described above. Throws EQxError when there is no
// usable copy (the first copy cannot be made).
TUserConfigDb PrepareUserConfigDb(const QString& shipped, const QString& copy);
