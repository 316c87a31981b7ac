#include "utOutsideCall.h"

#include "platform/qxPrompter.h"
#include "platform/utGbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace {

// The stored name without a Windows suffix where libraries have another one. Names
// with a folder part are refused: only the program folder is searched.
QString BareName(const QString& dllName) {
    if (dllName.isEmpty() || dllName.contains(QLatin1Char('/')) || dllName.contains(QLatin1Char('\\')) ||
        dllName.contains(QLatin1Char(':')) || dllName == QLatin1String(".") || dllName == QLatin1String(".."))
        return QString();
    QString name = dllName;
#ifndef Q_OS_WIN
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
#endif
    return name;
}

} // namespace

QString OutsideLibraryName(const QString& dllName) {
    const QString name = BareName(dllName);
    if (name.isEmpty())
        return QString();
#if defined(Q_OS_WIN)
    return name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + name + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
}

QString OutsideLibraryFile(const TProgramFiles& files, const QString& dllName) {
    const QString name = BareName(dllName);
    if (name.isEmpty())
        return QString();
    QStringList candidates{OutsideLibraryName(dllName)};
#if defined(Q_OS_MACOS)
    candidates << name + QStringLiteral(".dylib") << QStringLiteral("lib") + name + QStringLiteral(".so")
               << name + QStringLiteral(".so");
#elif !defined(Q_OS_WIN)
    candidates << name + QStringLiteral(".so");
#endif
    for (const QString& candidate : candidates)
        if (const QString path = files.ReadFile(candidate); QFileInfo(path).isFile())
            return path;
    return QString();
}

QString OutsideCallArgument(const TOutsideCallRequest& request) {
    QString argument = request.AppInfo;
    if (request.ProcName.compare(QLatin1String("classareatable"), Qt::CaseInsensitive) == 0)
        argument +=
            QStringLiteral("&GroupSeniorID=") + (request.GroupSeniorID ? request.GroupSeniorID() : QString());
    return argument;
}

bool RunOutsideCall(const TOutsideCallRequest& request) {
    const QString path = OutsideLibraryFile(request.ProgramDir, request.DLLName);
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
    // The texts go over in GBK, as the libraries expect them; the path goes in the
    // file system's own encoding, so that the library can open it (on the Chinese
    // Windows the libraries were written for, both are the same code page).
    const QByteArray recFile = QFile::encodeName(QDir::toNativeSeparators(request.RecFile));
    const QByteArray display = Gbk::Encode(request.DisplayText);
    const QByteArray argument = Gbk::Encode(OutsideCallArgument(request));
    proc(request.WindowHandle, recFile.constData(), request.UserID, request.RecID, display.constData(),
         argument.constData(), request.InSheetID);
    if (request.ReopenAll)
        request.ReopenAll();
    return true;
}
