#include "qxSingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

TSingleInstance::TSingleInstance(const QString& title, const QString& folder) {
    QString name = title;
    // Keep the title readable in the file name but free of path separators.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    FFileName = QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(name + QStringLiteral(".lock"));
    FLock = std::make_unique<QLockFile>(FFileName);
    FLock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
    FOwned = FLock->tryLock(0);
    if (FOwned)
        return;
    switch (FLock->error()) {
    case QLockFile::LockFailedError:
        FAlreadyRunning = true;
        break;
    case QLockFile::PermissionError:
        FError = QStringLiteral("没有权限在 %1 中建立锁文件")
                     .arg(QDir::toNativeSeparators(QFileInfo(FFileName).absolutePath()));
        break;
    default:
        FError = QStringLiteral("无法建立锁文件 %1").arg(QDir::toNativeSeparators(FFileName));
        break;
    }
}

TSingleInstance::~TSingleInstance() {
    if (FLock && FOwned)
        FLock->unlock();
}
