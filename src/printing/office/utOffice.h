#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// The headless office process the program owns. It starts once, when the first
// template needs it, with a private profile in a temporary folder and a private pipe
// name, and is reused by every later rendering. It ends when the program ends: on a
// normal exit through its own terminate request, and when the program is killed
// because the system kills it with its parent.
class TOffice {
public:
    static TOffice& Instance();
    ~TOffice();
    TOffice(const TOffice&) = delete;
    TOffice& operator=(const TOffice&) = delete;

    // The office's program folder (where soffice.bin lies).
    static QString ProgramDir();
    // Built with the office interface and the office is installed here.
    static bool Installed();

    // Starts the office when it is not running and connects to it. Throws EQxError
    // with NoWordProcessorText and the reason when it does not answer in time.
    void Ensure();
    // Ends the office process (asks it to terminate, then kills it).
    void Shutdown();
    bool Running() const;
    qint64 Pid() const;
    // How long the last start took until the office answered, in milliseconds.
    qint64 StartMs() const { return FStartMs; }
    // Time allowed for a start, in milliseconds.
    int TimeoutMs = 30000;

    struct TImpl;
    TImpl* Impl() const { return FImpl.get(); }

private:
    TOffice();
    std::unique_ptr<TImpl> FImpl;
    qint64 FStartMs = 0;
};
