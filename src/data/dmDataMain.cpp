/*
 * Keeps two named SQLite connections, one for the configuration database and one for the
 * report-data file, and opens, reopens and closes them. Every connect runs through Connect, which
 * checks the file's first bytes, opens it, installs BusyWait and reads the schema as a test. The
 * path is stored only as the connection's database name, which PrepareRecWrite reopens and
 * RecWriteObstacle inspects. The first module constructed registers itself as the instance that
 * the free data-access functions use.
 */
#include "dmDataMain.h"

#include "platform/qxError.h"
#include "utFileUtils.h"
#include "utSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <atomic>

namespace {
TDataMain* GInstance = nullptr;
std::atomic<int> GSerial{0};
// A count rather than a flag, so that nested guards keep the painting on until the last one is
// destroyed.
int GPaintWhileWaiting = 0;

// Waits for a file another program has locked, up to the module's time-out; while a
// file is being opened the windows are painted meanwhile (user input stays queued).
int BusyWait(void* module, int count) {
    static QElapsedTimer waited;
    // SQLite passes 0 on the first call for a lock, so each new wait restarts the clock. Elapsed
    // time is measured instead of counting rounds, because event processing can add to the 20 ms
    // sleep.
    if (count == 0)
        waited.start();
    const int timeout = module ? static_cast<TDataMain*>(module)->BusyTimeout() : 5000;
    if (waited.elapsed() >= timeout)
        return 0;
    if (GPaintWhileWaiting > 0)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 20);
    QThread::msleep(20);
    return 1;
}
} // namespace

TDataMain::TPaintWhileWaiting::TPaintWhileWaiting() {
    ++GPaintWhileWaiting;
}

TDataMain::TPaintWhileWaiting::~TPaintWhileWaiting() {
    --GPaintWhileWaiting;
}

TDataMain::TDataMain() {
    // Unique connection names let tests build several modules one after the other.
    const int serial = ++GSerial;
    FMainName = QStringLiteral("MainConn#%1").arg(serial);
    FRecName = QStringLiteral("RecConn#%1").arg(serial);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FMainName);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FRecName);
    // A module built while another is registered does not replace it; the destructor likewise
    // clears the pointer only when it is its own.
    if (!GInstance)
        GInstance = this;
}

// The local handles in CloseMain and CloseRec are gone before removeDatabase runs. Qt warns when a
// connection is removed while a QSqlDatabase copy of it still exists.
TDataMain::~TDataMain() {
    CloseMain();
    CloseRec();
    QSqlDatabase::removeDatabase(FMainName);
    QSqlDatabase::removeDatabase(FRecName);
    if (GInstance == this)
        GInstance = nullptr;
}

TDataMain* TDataMain::Instance() {
    return GInstance;
}

QSqlDatabase TDataMain::MainConn() const {
    // Passing false keeps Qt from opening a closed connection as a side effect of asking for it.
    return QSqlDatabase::database(FMainName, false);
}

QSqlDatabase TDataMain::RecConn() const {
    return QSqlDatabase::database(FRecName, false);
}

QString TDataMain::CheckDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("文件 %1 不存在").arg(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString());
    const QByteArray head = file.read(100);
    if (head.isEmpty())
        return QString(); // an empty file is a new, empty database
    // The explicit length 16 makes the terminating zero byte part of the comparison.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QString();
    if (head.size() >= 20 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB"))
        return QStringLiteral("文件 %1 是 Access (Jet) 格式的数据库，本程序不能直接打开").arg(path);
    return QStringLiteral("文件 %1 不是有效的数据库文件").arg(path);
}

// A file refused by CheckDatabaseFile leaves the previous connection open. From the close on, a
// failure leaves the connection closed, with the new path already set.
void TDataMain::Connect(const QString& connection, const QString& path) {
    const QString problem = CheckDatabaseFile(path);
    if (!problem.isEmpty())
        throw EQxError(problem);
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (db.isOpen())
        db.close();
    FLastConnectBusy = false;
    db.setDatabaseName(path);
    if (!db.open())
        throw EQxError(QStringLiteral("无法打开数据库 %1：%2").arg(path, db.lastError().text()));
    sqlite3* handle = Sql::Handle(db);
    // The handler belongs to the SQLite handle, so it is installed after every open. Passing this
    // lets BusyWait read the current time-out, so SetBusyTimeout works without reconnecting.
    sqlite3_busy_handler(handle, BusyWait, this);
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A file that claims to be SQLite but is damaged fails here rather than later.
    if (!pragma.exec(QStringLiteral("select count(*) from sqlite_schema"))) {
        const QString error = pragma.lastError().text();
        // The code is read before finish and close can change it. The mask reduces an extended
        // code to its primary one: 517 & 0xFF is 5, SQLITE_BUSY.
        const int code = sqlite3_errcode(handle) & 0xFF;
        pragma.finish();
        db.close();
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            FLastConnectBusy = true;
            throw EQxError(
                QStringLiteral("文件 %1 正被其他程序使用（%2）").arg(QDir::toNativeSeparators(path), error));
        }
        throw EQxError(QStringLiteral("无法读取数据库 %1：%2").arg(path, error));
    }
}

void TDataMain::ConnectMain(const QString& path) {
    Connect(FMainName, path);
}

void TDataMain::ConnectRec(const QString& path) {
    Connect(FRecName, path);
    // Reached only when Connect succeeded; after an exception the flag stays set and the next
    // PrepareRecWrite tries again.
    FRecWriteFailed = false;
}

void TDataMain::PrepareRecWrite() {
    QSqlDatabase db = RecConn();
    const QString path = db.databaseName();
    if (path.isEmpty())
        return;
    if (db.isOpen()) {
        sqlite3* handle = Sql::Handle(db);
        // Inside a transaction the caller's larger write decides; it must not lose it.
        if (!sqlite3_get_autocommit(handle))
            return;
        if (!FRecWriteFailed && sqlite3_db_readonly(handle, "main") != 1)
            return;
    }
    // Reopening invalidates QSqlQuery objects and raw handles taken from the old connection, so
    // callers fetch theirs afterwards.
    ConnectRec(path);
}

QString TDataMain::RecWriteObstacle() const {
    const QString path = RecPath();
    if (path.isEmpty())
        return QString();
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!file.exists())
        return QStringLiteral("报件文件“%1”已不存在。").arg(QDir::toNativeSeparators(path));
    if (!file.isWritable())
        return QStringLiteral("报件文件“%1”是只读的，不能写入。").arg(QDir::toNativeSeparators(path));
    // SQLite writes its journal beside the file.
    if (!FolderWritable(folder))
        return QStringLiteral("报件文件所在的文件夹“%1”不能写入（只读或没有权限）。")
            .arg(QDir::toNativeSeparators(folder));
    // The limit is 1,048,576 bytes: 900 KB free counts as full, exactly 1 MiB does not.
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("报件文件所在的磁盘“%1”已满。").arg(QDir::toNativeSeparators(disk.rootPath()));
    return QString();
}

void TDataMain::CreateRec(const QString& path) {
    CloseRec();
    QFile file(path);
    // WriteOnly would truncate an existing file, so one is refused before the open.
    if (file.exists())
        throw EQxError(QStringLiteral("文件 %1 已经存在").arg(path));
    if (!file.open(QIODevice::WriteOnly))
        throw EQxError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));
    // The file is now zero bytes long, which CheckDatabaseFile accepts and SQLite treats as an
    // empty database.
    file.close();
    Connect(FRecName, path);
}

void TDataMain::CloseMain() {
    QSqlDatabase db = MainConn();
    if (db.isValid() && db.isOpen())
        db.close();
}

void TDataMain::CloseRec() {
    QSqlDatabase db = RecConn();
    if (db.isValid() && db.isOpen())
        db.close();
}

bool TDataMain::MainConnected() const {
    return MainConn().isOpen();
}

bool TDataMain::RecConnected() const {
    return RecConn().isOpen();
}

QString TDataMain::MainPath() const {
    return MainConn().databaseName();
}

// Still returns the last path after CloseRec, because closing keeps the database name;
// RecConnected tells whether it is open.
QString TDataMain::RecPath() const {
    return RecConn().databaseName();
}
