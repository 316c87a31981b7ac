#include "qxSingleInstance.h"

#include <QDir>
#include <QLockFile>

TSingleInstance::TSingleInstance(const QString& title) {
    QString name = title;
    // Keep the title readable in the file name but free of path separators.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    FFileName = QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
    FLock = std::make_unique<QLockFile>(FFileName);
    FLock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
    FAlreadyRunning = !FLock->tryLock(0);
}

TSingleInstance::~TSingleInstance() {
    if (FLock && !FAlreadyRunning)
        FLock->unlock();
}
