/*
 * Runs one check from a business type's plug-in library and returns its verdict and decoded
 * report. RunDataCheckPlugin has DataCheckPluginFile find the library, loads it, resolves the
 * export, and makes the call on a worker thread while a local event loop runs on the calling
 * thread. The worker shares the caller's local variables by reference, so they are read only after
 * the thread has been waited for. Each failure surfaces as an EDataCheckPluginError, whose
 * constructor also writes the technical detail to the log.
 */
#include "utDataCheckPlugin.h"

#include "platform/utGbk.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QThread>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcPlugin, "qx.exchange.plugin")

QString LibrarySuffix() {
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral(".dylib");
#else
    return QStringLiteral(".so");
#endif
}
} // namespace

// The kind picks the text for the clerk, while the detail goes to the log and to Detail(). Logging
// happens on construction, so a throw site needs no log call of its own.
EDataCheckPluginError::EDataCheckPluginError(TKind kind, const QString& detail)
    : EQxError(kind == NotLoaded ? QStringLiteral("无法载入数据检查模块，请联系系统管理员。")
               : kind == NoExport ? QStringLiteral("无法执行数据检查，请联系系统管理员。")
                                  : QStringLiteral("执行数据检查出错，请联系系统管理员。")),
      FKind(kind), FDetail(detail) {
    qCWarning(lcPlugin).noquote() << detail;
}

// On Windows, business 12 gives "dc12.dll".
QString DataCheckPluginFile(const TProgramFiles& files, int bizID) {
    return files.ReadFile(QStringLiteral("dc") + QString::number(bizID) + LibrarySuffix());
}

TDataCheckResult RunDataCheckPlugin(const TProgramFiles& files, int bizID, TDataCheckExport which,
                                    const QString& path) {
    const QString file = DataCheckPluginFile(files, bizID);
    // Only the file found by its full path: QLibrary is never left to search for the name.
    QLibrary library(QFileInfo(file).absoluteFilePath());
    // The file test comes first, so load() is tried only on an existing file and the detail can
    // tell "missing" from the loader's own error.
    if (!QFileInfo(file).isFile() || !library.load())
        throw EDataCheckPluginError(EDataCheckPluginError::NotLoaded,
                                    QStringLiteral("%1: %2").arg(file, QFileInfo(file).isFile()
                                                                           ? library.errorString()
                                                                           : QStringLiteral("missing")));
    // Unloads on every way out, the throws below included. It is declared after the library, so it
    // is destroyed first and its reference is still valid.
    struct TUnload {
        QLibrary& Lib;
        ~TUnload() { Lib.unload(); }
    } unload{library};

    const char* name = which == TDataCheckExport::DataCheck ? "GetDataCheckString" : "GetZipDataCheckString";
    auto proc = reinterpret_cast<TDataCheckProc>(library.resolve(name));
    if (!proc)
        throw EDataCheckPluginError(EDataCheckPluginError::NoExport,
                                    QStringLiteral("%1 has no %2").arg(file, name));

    // The worker uses the raw pointers of these two arrays, so both must live until the thread has
    // ended.
    const QByteArray gbkPath = Gbk::Encode(QDir::toNativeSeparators(path));
    const QByteArray purpose = Gbk::Encode(which == TDataCheckExport::DataCheck ? QStringLiteral("数据检查")
                                                                                : QStringLiteral("网上审批"));
    int verdict = 0;
    QByteArray report;
    bool failed = false;
    QString failure;
    // The rules may take a while on a large package: they run on a thread of their
    // own while this one keeps the windows painted (the caller shows the wait window).
    QThread* worker = QThread::create([&] {
        // An exception that left the thread function would end the process, so it is kept as a
        // flag and a text and thrown again on the calling thread.
        try {
            const char* text = proc(gbkPath.constData(), &verdict, purpose.constData());
            // Copied at once: the text belongs to the library.
            report = text ? QByteArray(text) : QByteArray();
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failed = true;
            failure = QStringLiteral("unknown exception");
        }
    });
    QEventLoop loop;
    // The signal comes from the worker while the loop belongs to this thread, so quit is queued.
    // If the worker ends between the test below and exec, the queued quit still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // User input is held back during the loop, so a click cannot start another action in the
    // middle of the check.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread must be over before it is deleted and before verdict, report and failure are
    // read.
    worker->wait();
    delete worker;
    if (failed)
        throw EDataCheckPluginError(EDataCheckPluginError::CallFailed,
                                    QStringLiteral("%1 %2 failed: %3").arg(file, name, failure));
    // The verdict stays 0 if the plug-in does not set it. The result is built before the library
    // is unloaded.
    return {verdict, Gbk::Decode(report)};
}
