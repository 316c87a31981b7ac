/*
 * Reads and writes the service's section of the settings file. Reading fills gaps with defaults
 * and tidies the deployment's values, so that callers get a usable domain, host and time-out;
 * writing touches only the address and the user code.
 */
#include "utServiceSettings.h"

#include "utSoapCodec.h"

#include "platform/utIniFile.h"

namespace {
const QString kSection = QStringLiteral("DXPWS");

QString IniPath(const TProgramFiles& files) {
    return files.SettingsFile(QStringLiteral("ReportData.Ini"));
}
} // namespace

QString TServiceSettings::Namespace() const {
    return ExchangeNamespace(NamespaceDomain);
}

TServiceSettings ReadServiceSettings(const TProgramFiles& files) {
    const TIniFile ini(IniPath(files));
    TServiceSettings s;
    // UserCode and WSURL are passed on as they stand, without trimming or a default.
    s.UserCode = ini.ReadString(kSection, QStringLiteral("UserCode"), QString());
    s.WSURL = ini.ReadString(kSection, QStringLiteral("WSURL"), QString());
    s.NamespaceDomain = ini.ReadString(kSection, QStringLiteral("WSDomain"), QString()).trimmed();
    if (s.NamespaceDomain.isEmpty())
        s.NamespaceDomain = kDefaultNamespaceDomain;
    s.DefaultHost = ini.ReadString(kSection, QStringLiteral("WSHost"), QString()).trimmed();
    if (s.DefaultHost.isEmpty())
        s.DefaultHost = kDefaultServiceHost;
    while (s.DefaultHost.endsWith(QLatin1Char('/')))
        s.DefaultHost.chop(1);
    const int timeOut = ini.ReadInteger(kSection, QStringLiteral("TimeOut"), 60);
    // Zero, like a negative number, falls back to 60 seconds.
    s.TimeOutSeconds = timeOut > 0 ? timeOut : 60;
    return s;
}

bool WriteServiceSettings(const TProgramFiles& files, const QString& userCode, const QString& wsurl,
                          QString* error) {
    TIniFile ini(IniPath(files));
    ini.WriteString(kSection, QStringLiteral("WSURL"), wsurl);
    ini.WriteString(kSection, QStringLiteral("UserCode"), userCode);
    // When nothing changed, the file is not written and the call still counts as a success.
    if (!ini.Changed() || ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}
