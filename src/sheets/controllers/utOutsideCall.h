#pragma once

#include "platform/utProgramFiles.h"

#include <QString>
#include <functional>

// A layout button may call a function of an outside library with the case's
// particulars; the function may write into the report-data file, which is then
// read again. Libraries are loaded from the program folder (or the user's own copy,
// see TProgramFiles) only, by file name.
struct TOutsideCallRequest {
    QString DLLName;
    QString ProcName;
    QString AppInfo;          // the argument text
    TProgramFiles ProgramDir; // where the library must lie
    quintptr WindowHandle = 0;
    QString RecFile; // path of the open report-data file
    int UserID = 0;
    int RecID = 0;
    QString DisplayText; // the field's display text
    int InSheetID = 0;
    // The current row's GroupSeniorID (for "classareatable").
    std::function<QString()> GroupSeniorID;
    // Saves the sheet with checks first; false stops the call.
    std::function<bool()> CanLeave;
    // Reopens every table of the case afterwards.
    std::function<void()> ReopenAll;
};

// The signature the outside functions have: window handle, report-data file,
// user id, RecID, display text, argument text, InSheetID. Texts are zero-terminated
// in the system's 8-bit code page.
#if defined(_WIN32) && !defined(_WIN64)
#define QX_OUTSIDE_CALL __stdcall
#else
#define QX_OUTSIDE_CALL
#endif
using TOutsideProc = void(QX_OUTSIDE_CALL*)(quintptr, const char*, int, int, const char*, const char*, int);

// Runs the call: load, look up, save first, call, reopen, unload. Messages:
// "无法加载动态链接库：" + DLLName, "无法执行方法：" + ProcName. True when the
// function was called.
bool RunOutsideCall(const TOutsideCallRequest& request);
// The argument text handed to the function.
QString OutsideCallArgument(const TOutsideCallRequest& request);

// The file a stored library name stands for on this platform: "qxArea.dll" is
// "libqxArea.so" here, "qxArea.dll" on Windows. Empty for a name with a folder part.
QString OutsideLibraryName(const QString& dllName);
// The library of the name among the program's files (the platform's name first, then
// the bare name with the platform's suffix); empty when there is none.
QString OutsideLibraryFile(const TProgramFiles& files, const QString& dllName);
