#pragma once

#include <QString>
#include <QStringList>

// The recent-file list, MRU1 … MRU9 under Software\Norvalis\QX700\ReportData\RecentFile.
extern const QString kRecentFileKey;

// The paths of the list whose files still exist, in order. When the key is
// missing it is created with nine empty values.
QStringList LoadMru();
// Moves the path to the front of the list; the entry it leaves (or the old ninth
// entry for a new path) drops out.
void PushMru(const QString& path);
