/*
 * Runs the reference service as a child process for a test and reads its SQLite store directly.
 * Start ends a running child, makes the store if there is none, launches the child and takes the
 * base address from its standard output, so the URLs are complete only once Start has returned
 * true. Run executes one-shot commands on the same store. Scalar and Rows look into it through a
 * fresh connection per call. Process failures leave their reason in FError, while a failed query
 * only gives an empty result.
 */
#include "qxReviewServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace {
const QString kServicePath = QStringLiteral("/DataExchangeWS/DataExchangeSRV.asmx");

// A connection of its own for each look, so that the service's writes are always seen.
template <class F>
void WithStore(const QString& dbFile, F&& work) {
    // Qt replaces a connection whose name is used again, so each look gets a random name.
    const QString name = QStringLiteral("review-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block destroys this handle before removeDatabase runs, since Qt warns about a
        // connection that is still in use. The queries are locals of work, so they are gone by
        // then too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        // If the store does not open, work is skipped and the caller keeps its invalid or empty
        // result.
        if (db.open())
            work(db);
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

TReviewServer::TReviewServer() {
    // Start parses standard output, so error text has to stay out of it; it is read separately for
    // FError.
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
}

TReviewServer::~TReviewServer() {
    // The child must end before the temporary folder with its open store is removed along with
    // FDir.
    Stop();
}

QString TReviewServer::Executable() {
    return QStringLiteral(QX_REVIEW_SERVER);
}

QString TReviewServer::DbFile() const {
    return FDir.filePath(QStringLiteral("review.db"));
}

QString TReviewServer::TempPath(const QString& name) const {
    return FDir.filePath(name);
}

QString TReviewServer::ServiceUrl() const {
    return FBaseUrl + kServicePath;
}

QString TReviewServer::WsdlUrl() const {
    return ServiceUrl() + QStringLiteral("?wsdl");
}

bool TReviewServer::Run(const QString& command, const QStringList& options, const QByteArray& input) {
    QProcess p;
    p.start(Executable(), QStringList{command, QStringLiteral("--db"), DbFile()} + options);
    if (!p.waitForStarted(10000)) {
        FError = p.errorString();
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the command an end of input after the pending bytes are written;
    // one that reads to the end would otherwise wait until the timeout.
    p.closeWriteChannel();
    // A timeout, a crash and a nonzero exit code all count as failure. After a timeout, the
    // destructor of p kills the command.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        FError = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

bool TReviewServer::Seed(const QString& seedFile) {
    // The demo seed goes in only when the store file does not exist, so a second Start keeps the
    // data of the first.
    if (!QFile::exists(DbFile()) &&
        !Run(QStringLiteral("init"),
             {QStringLiteral("--seed"), QStringLiteral(QX_SOURCE_DIR "/tools/review-server/demo/seed.txt")}))
        return false;
    return seedFile.isEmpty() || Run(QStringLiteral("init"), {QStringLiteral("--seed"), seedFile});
}

bool TReviewServer::Start(const QStringList& serveOptions) {
    Stop();
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    if (!Seed(QString()))
        return false;
    FProcess.start(Executable(),
                   QStringList{QStringLiteral("serve"), QStringLiteral("--db"), DbFile(),
                               QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--parent-pid"),
                               QString::number(QCoreApplication::applicationPid())} +
                       serveOptions);
    if (!FProcess.waitForStarted(10000)) {
        FError = FProcess.errorString();
        return false;
    }
    // The service says where it listens once it does.
    QDeadlineTimer deadline(20000);
    QByteArray line;
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        // A line may already be buffered, and waitForReadyRead would then wait for new data, so
        // canReadLine is asked first.
        if (!FProcess.canReadLine() && !FProcess.waitForReadyRead(int(deadline.remainingTime())))
            break;
        line = FProcess.readLine();
    }
    if (!line.startsWith("listening ")) {
        FError = QStringLiteral("the review service did not start: ") + QString::fromUtf8(line) +
                 QString::fromUtf8(FProcess.readAllStandardError());
        // Stop clears the URL but not FError, so the reason survives.
        Stop();
        return false;
    }
    // The prefix "listening " is 10 characters long, so mid(10) starts at the address, and trimmed
    // drops the line end.
    FBaseUrl = QString::fromUtf8(line.mid(10)).trimmed();
    return true;
}

void TReviewServer::Stop() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        // Waiting makes sure that the old process no longer holds the store when a restart or the
        // folder's removal follows.
        FProcess.waitForFinished(10000);
    }
    FBaseUrl.clear();
}

QVariant TReviewServer::Scalar(const QString& sql, const QVariantList& values) const {
    QVariant result;
    WithStore(DbFile(), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec() && q.next())
            result = q.value(0);
    });
    return result;
}

QStringList TReviewServer::Rows(const QString& sql, const QVariantList& values) const {
    QStringList rows;
    WithStore(DbFile(), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            return;
        while (q.next()) {
            // A NULL becomes an empty string: the values 7, NULL and ok give "7||ok".
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    });
    return rows;
}
