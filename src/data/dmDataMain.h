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

    // Why a file cannot be opened as a database, or an empty text when it can.
    static QString CheckDatabaseFile(const QString& path);

private:
    void Connect(const QString& connection, const QString& path);
    QString FMainName;
    QString FRecName;
};
