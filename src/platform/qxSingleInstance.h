#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Refuses a second copy of the program on the machine: a lock file in the
// temporary folder (or the folder given), named after the application title. A lock
// left behind by a crashed copy is taken over.
class TSingleInstance {
public:
    explicit TSingleInstance(const QString& title, const QString& folder = QString());
    ~TSingleInstance();

    // True when another running copy holds the lock.
    bool AlreadyRunning() const { return FAlreadyRunning; }
    // True when the lock could not be taken for another reason (the folder cannot be
    // written, …); ErrorText says why. Nothing is known then about other copies.
    bool Failed() const { return !FError.isEmpty(); }
    const QString& ErrorText() const { return FError; }
    QString LockFileName() const { return FFileName; }

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    bool FAlreadyRunning = false;
    bool FOwned = false;
    QString FError;
};
