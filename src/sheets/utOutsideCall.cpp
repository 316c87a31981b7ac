#include "utOutsideCall.h"

#include "platform/qxPrompter.h"

#include <QDir>
#include <QLibrary>

namespace {

// The library file for a stored name: "qxArea.dll" is "qxArea" with the platform's
// own suffix here. Names with a folder part are refused: only the program folder
// is searched.
QString LibraryPath(const QString& programDir, const QString& dllName) {
    if (dllName.isEmpty() || dllName.contains(QLatin1Char('/')) || dllName.contains(QLatin1Char('\\')) ||
        dllName.contains(QLatin1Char(':')) || dllName == QLatin1String(".") || dllName == QLatin1String(".."))
        return QString();
    QString name = dllName;
#ifndef Q_OS_WIN
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
#endif
    return QDir(programDir).filePath(name);
}

} // namespace

QString OutsideCallArgument(const TOutsideCallRequest& request) {
    QString argument = request.AppInfo;
    if (request.ProcName.compare(QLatin1String("classareatable"), Qt::CaseInsensitive) == 0)
        argument +=
            QStringLiteral("&GroupSeniorID=") + (request.GroupSeniorID ? request.GroupSeniorID() : QString());
    return argument;
}

bool RunOutsideCall(const TOutsideCallRequest& request) {
    const QString path = LibraryPath(request.ProgramDir, request.DLLName);
    QLibrary library;
    if (!path.isEmpty()) {
        library.setFileName(path);
        library.load();
    }
    if (path.isEmpty() || !library.isLoaded()) {
        ShowError(QStringLiteral("无法加载动态链接库：") + request.DLLName);
        return false;
    }
    // The library goes again however the call ends.
    struct TUnload {
        QLibrary& Lib;
        ~TUnload() { Lib.unload(); }
    } unload{library};

    auto proc = reinterpret_cast<TOutsideProc>(library.resolve(request.ProcName.toLatin1().constData()));
    if (!proc || request.ProcName.isEmpty()) {
        ShowError(QStringLiteral("无法执行方法：") + request.ProcName);
        return false;
    }
    if (request.CanLeave && !request.CanLeave())
        return false;
    // Texts go over in the system's 8-bit code page (GBK on a Chinese Windows), so a
    // path is one the library can open.
    const QByteArray recFile = QDir::toNativeSeparators(request.RecFile).toLocal8Bit();
    const QByteArray display = request.DisplayText.toLocal8Bit();
    const QByteArray argument = OutsideCallArgument(request).toLocal8Bit();
    proc(request.WindowHandle, recFile.constData(), request.UserID, request.RecID, display.constData(),
         argument.constData(), request.InSheetID);
    if (request.ReopenAll)
        request.ReopenAll();
    return true;
}
