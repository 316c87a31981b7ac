#pragma once

#include <QSqlDatabase>
#include <QString>

// The data module: the connection to the configuration database (MainConn) and
// the connection to the report-data file of the open case (RecConn).
class TDataMain {
public:
    TDataMain();
    ~TDataMain();
    TDataMain(const TDataMain&) = delete;
    TDataMain& operator=(const TDataMain&) = delete;

    // The module created at start-up; nullptr before and after.
    static TDataMain* Instance();

    QSqlDatabase MainConn() const;
    QSqlDatabase RecConn() const;

    // Connects to an existing database file. Throws EQxError with a readable reason
    // when the file is missing or is not a database this program can read.
    void ConnectMain(const QString& path);
    void ConnectRec(const QString& path);
    // Creates an empty database file and connects RecConn to it.
    void CreateRec(const QString& path);
    void CloseMain();
    void CloseRec();
    bool MainConnected() const;
    bool RecConnected() const;
    QString MainPath() const;
    QString RecPath() const;

    // Writing the report-data file. A connection opened while the file could not be
    // written stays read-only even once it can, and a failed write may leave the
    // connection holding on to what stopped it: before a write that is not part of a
    // larger one (no transaction open), RecConn is opened again when it is read-only,
    // closed, or its last write failed, so that a file that can be written now is
    // written. EQxError when it cannot be opened again.
    void PrepareRecWrite();
    // A write of the report-data file failed: the next one opens the connection again.
    void RecWriteFailed() { FRecWriteFailed = true; }
    // What stops writing the report-data file now, as a sentence for the clerk (the
    // file is gone or read-only, its folder cannot be written, its disk is full);
    // empty when nothing is found.
    QString RecWriteObstacle() const;

    // Why a file cannot be opened as a database, or an empty text when it can.
    static QString CheckDatabaseFile(const QString& path);

    // How long a statement waits for a file another program has locked (5 s).
    void SetBusyTimeout(int milliseconds) { FBusyTimeoutMs = milliseconds; }
    int BusyTimeout() const { return FBusyTimeoutMs; }
    // Whether the last connect failed because another program held the file.
    bool LastConnectBusy() const { return FLastConnectBusy; }
    // While one lives, waiting for a locked file keeps the windows painted (only where
    // no other code can reach the database meanwhile: opening a file).
    class TPaintWhileWaiting {
    public:
        TPaintWhileWaiting();
        ~TPaintWhileWaiting();
        TPaintWhileWaiting(const TPaintWhileWaiting&) = delete;
        TPaintWhileWaiting& operator=(const TPaintWhileWaiting&) = delete;
    };

private:
    void Connect(const QString& connection, const QString& path);
    QString FMainName;
    QString FRecName;
    int FBusyTimeoutMs = 5000;
    bool FLastConnectBusy = false;
    bool FRecWriteFailed = false;
};
