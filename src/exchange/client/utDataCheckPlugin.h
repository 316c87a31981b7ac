#pragma once

#include "platform/qxError.h"
#include "platform/utProgramFiles.h"

#include <QString>

// The data-check plug-in of a business type: the library "dc" + BizID with the
// platform's library suffix in the program folder (or the user's own copy, see
// TProgramFiles). It exports, with C linkage,
//   const char* GetDataCheckString(const char* recFile, int* verdict, const char* purpose)
//   const char* GetZipDataCheckString(const char* package, int* verdict, const char* purpose)
// taking and returning zero-terminated GBK texts; the returned text stays valid until
// the library is unloaded. The library is loaded for one call and always unloaded.

#if defined(_WIN32) && !defined(_WIN64)
#define QX_PLUGIN_CALL __stdcall
#else
#define QX_PLUGIN_CALL
#endif
using TDataCheckProc = const char*(QX_PLUGIN_CALL*)(const char* path, int* verdict, const char* purpose);

enum class TDataCheckExport { DataCheck, ZipDataCheck };

struct TDataCheckResult {
    int Verdict = 0;
    QString Report;
};

// A plug-in that cannot be used; Message() is the text for the clerk.
class EDataCheckPluginError : public EQxError {
public:
    enum TKind { NotLoaded, NoExport, CallFailed };
    EDataCheckPluginError(TKind kind, const QString& detail);
    TKind Kind() const { return FKind; }
    const QString& Detail() const { return FDetail; }

private:
    TKind FKind;
    QString FDetail;
};

// Where the business's plug-in is read from.
QString DataCheckPluginFile(const TProgramFiles& files, int bizID);

// Loads the business's plug-in, calls the export with the path and the purpose
// ("数据检查" or "网上审批") and unloads it. The call runs on a worker thread while
// the windows stay painted. EDataCheckPluginError when the library cannot be loaded,
// lacks the export, or the call fails.
TDataCheckResult RunDataCheckPlugin(const TProgramFiles& files, int bizID, TDataCheckExport which,
                                    const QString& path);
