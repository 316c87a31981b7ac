#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Refuses a second copy of the program on the machine: a lock file in the
// temporary folder, named after the application title. A lock left behind by a
// crashed copy is taken over.
class TSingleInstance {
public:
    explicit TSingleInstance(const QString& title);
    ~TSingleInstance();

    // True when another running copy holds the lock.
    bool AlreadyRunning() const { return FAlreadyRunning; }
    QString LockFileName() const { return FFileName; }

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    bool FAlreadyRunning = false;
};
