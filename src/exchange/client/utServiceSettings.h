#pragma once

#include "platform/utProgramFiles.h"

#include <QString>

// Where the data exchange service is and how to talk to it: section DXPWS of
// ReportData.Ini (the program's settings file, see TProgramFiles), read afresh for every step that calls the
// service. UserCode and WSURL are the clerk's settings; the other keys are values of
// the deployment with defaults here, in this one place.
struct TServiceSettings {
    QString UserCode;        // receiving unit's code, sent with every upload
    QString WSURL;           // address of the service description; empty: the default host's
    QString NamespaceDomain; // WSDomain: the service owner's domain in the namespace
    QString DefaultHost;     // WSHost: scheme and host of the default address
    int TimeOutSeconds = 60; // TimeOut: a call with no progress for this long fails

    // "http://" + NamespaceDomain + "/DataExchangeWS"
    QString Namespace() const;
};

inline const QString kDefaultNamespaceDomain = QStringLiteral("www.landfiling.example");
inline const QString kDefaultServiceHost = QStringLiteral("http://www.landfiling.example");

// Missing keys give empty texts and the defaults above. A folder given for files is
// read as a portable program folder.
TServiceSettings ReadServiceSettings(const TProgramFiles& files);
// Writes UserCode and WSURL, only when they differ from the file's; false, with the
// reason in error, when the file cannot be written.
bool WriteServiceSettings(const TProgramFiles& files, const QString& userCode, const QString& wsurl,
                          QString* error = nullptr);
