/*
 * Keeps the review state in SQLite and works out where the package and reply files lie, leaving
 * their contents to callers. The constructor opens the database, creates the tables and derives
 * the folder; after that each method runs its own short statements on the one shared connection.
 * An upload moves through BeginReceive, SetReceived as bytes arrive, CompleteReceive, and then
 * SetReview for the verdict and reply name. Lookups return nullopt when no row matches, and the
 * receive queries share one column list and one row reader. Passwords are kept only as salted
 * hashes, which SetFiler writes and CheckPassword derives again to compare.
 */
#include "utReviewStore.h"

#include "data/utSqlite.h"
#include "platform/qxError.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace {

// Used for newly written hashes and for the dummy derivation in CheckPassword. Each filer row
// stores its own count, so changing this leaves existing passwords valid.
constexpr int kIterations = 20000;

// Run at every start, so each statement must tolerate a table that exists already. For the same
// reason a column added here does not reach a database created earlier; that needs an "alter
// table".
const char* const kSchema[] = {
    "create table if not exists setting (name text primary key, value text)",
    "create table if not exists canton (id integer primary key, code text not null, name text not null, "
    "level integer not null default 0, senior_id integer not null default 0)",
    "create table if not exists filer (code text primary key, name text, salt blob not null, hash blob not "
    "null, "
    "iterations integer not null, canton_id integer not null default 0)",
    "create table if not exists receive (id integer primary key autoincrement, user_code text not null, "
    "upload_name text not null, file_size integer not null, received integer not null default 0, "
    "unit_infos text, unit_name text, canton text, item_name text, biz_name text, check_flag integer, "
    "check_result text, upload_date text, complete integer not null default 0, receive_flag text default "
    "'0', "
    "censor_flag text, censor_result text, reply_name text, rec_id text, unique (user_code, upload_name))",
    "create table if not exists call_log (id integer primary key autoincrement, at text, operation text, "
    "soap_action text, content_type text, params text, outcome text)",
};

// PBKDF2 with SHA-256, giving 32 bytes. The same password, salt and count always yield the same
// result, which is what lets CheckPassword repeat the derivation.
QByteArray Hash(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              32);
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Every byte is compared, so the time does not tell how much of a guess was right.
    if (a.size() != b.size())
        return false;
    // Differences accumulate here and are never cleared: 0x41 against 0x43 leaves 0x02, and later
    // equal bytes cannot remove it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Copies the current row, so the statement must have stepped onto one. The indexes are positions
// in kReceiveColumns; inserting a column in the middle there shifts every later field here.
TReviewStore::TReceiveRow ReadReceive(const TSqlStatement& q) {
    TReviewStore::TReceiveRow r;
    r.Id = q.Value(0).toInt();
    r.UserCode = q.Value(1).toString();
    r.UploadName = q.Value(2).toString();
    r.FileSize = q.Value(3).toLongLong();
    r.Received = q.Value(4).toLongLong();
    r.UnitInfos = q.Value(5).toString();
    r.UnitName = q.Value(6).toString();
    r.Canton = q.Value(7).toString();
    r.ItemName = q.Value(8).toString();
    r.BizName = q.Value(9).toString();
    r.CheckFlag = q.Value(10).toLongLong();
    r.CheckResult = q.Value(11).toString();
    r.UploadDate = q.Value(12).toString();
    r.Complete = q.Value(13).toInt() != 0;
    r.ReceiveFlag = q.Value(14).toString();
    r.CensorFlag = q.Value(15).toString();
    r.CensorResult = q.Value(16).toString();
    r.ReplyName = q.Value(17).toString();
    r.RecId = q.Value(18).toString();
    return r;
}

// Ends with a space after the table name so that a "where" or "order by" clause can be appended
// directly. Result columns count from 0, while the bound parameters count from 1.
const QString kReceiveColumns =
    QStringLiteral("select id, user_code, upload_name, file_size, received, unit_infos, unit_name, canton, "
                   "item_name, biz_name, check_flag, check_result, upload_date, complete, receive_flag, "
                   "censor_flag, censor_result, reply_name, rec_id from receive ");

} // namespace

TReviewStore::TReviewStore(const QString& dbFile) {
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is read before closing. SQLite usually supplies
        // a handle even when opening fails, and the destructor does not run after a throwing
        // constructor, so it is closed here.
        const QString why = Sql::ErrorText(FDb);
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EQxError(QStringLiteral("cannot open %1: %2").arg(dbFile, why));
    }
    sqlite3_busy_timeout(FDb, 5000);
    // The command line may change records while the service runs; WAL lets both work.
    Sql::Exec(FDb, QStringLiteral("pragma journal_mode = wal"));
    // With WAL this syncs less often: a power failure may lose the latest commits but does not
    // corrupt the database.
    Sql::Exec(FDb, QStringLiteral("pragma synchronous = normal"));
    for (const char* statement : kSchema)
        Sql::Exec(FDb, QString::fromLatin1(statement));
    // Receive identifiers start at six digits, as the clerks are used to.
    TSqlStatement seed(
        FDb, QStringLiteral("insert into sqlite_sequence (name, seq) select 'receive', 100000 "
                            "where not exists (select 1 from sqlite_sequence where name = 'receive')"));
    // The next automatic id is one above the stored number, so the first package gets 100001.
    // SQLite creates sqlite_sequence along with the first autoincrement table, so this must follow
    // the schema loop; on later starts the row exists and the count is left alone.
    seed.Run();
    const QFileInfo info(dbFile);
    // For "/data/review.db" this gives "/data/review-files/". Renaming the database therefore
    // changes the folder in which its files are looked for.
    FFilesDir = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-files/");
    QDir().mkpath(FFilesDir);
}

TReviewStore::~TReviewStore() {
    // SQLite refuses to close a connection that still has unfinalized statements, so no statement
    // may outlive the store.
    sqlite3_close(FDb);
}

QString TReviewStore::Setting(const QString& name, const QString& defaultValue) const {
    TSqlStatement q(FDb, QStringLiteral("select value from setting where name = ?"));
    q.Bind(1, name);
    // The default applies only when there is no row.
    return q.Step() ? q.Value(0).toString() : defaultValue;
}

void TReviewStore::SetSetting(const QString& name, const QString& value) {
    TSqlStatement q(FDb, QStringLiteral("insert or replace into setting (name, value) values (?, ?)"));
    q.BindAll({name, value});
    q.Run();
}

void TReviewStore::AddCanton(const TCantonRow& c) {
    TSqlStatement q(FDb, QStringLiteral("insert or replace into canton (id, code, name, level, senior_id) "
                                        "values (?, ?, ?, ?, ?)"));
    q.BindAll({c.Id, c.Code, c.Name, c.Level, c.SeniorId});
    q.Run();
}

QList<TReviewStore::TCantonRow> TReviewStore::Cantons() const {
    QList<TCantonRow> list;
    TSqlStatement q(FDb, QStringLiteral("select id, code, name, level, senior_id from canton order by id"));
    while (q.Step())
        list.append({q.Value(0).toInt(), q.Value(1).toString(), q.Value(2).toString(), q.Value(3).toInt(),
                     q.Value(4).toInt()});
    return list;
}

std::optional<TReviewStore::TCantonRow> TReviewStore::Canton(int id) const {
    for (const TCantonRow& c : Cantons())
        if (c.Id == id)
            return c;
    return std::nullopt;
}

// The schema does not make codes unique. As Cantons() sorts by id, the division with the lowest id
// wins when two share a code.
std::optional<TReviewStore::TCantonRow> TReviewStore::CantonByCode(const QString& code) const {
    for (const TCantonRow& c : Cantons())
        if (c.Code == code)
            return c;
    return std::nullopt;
}

// Creates the filer or replaces the whole row under that code, so name and division must be passed
// even when only the password changes. Every call draws a new salt.
void TReviewStore::SetFiler(const QString& code, const QString& name, const QString& password, int cantonId) {
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes exactly; the salt's size and this count must change
    // together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    TSqlStatement q(
        FDb, QStringLiteral("insert or replace into filer (code, name, salt, hash, iterations, canton_id) "
                            "values (?, ?, ?, ?, ?, ?)"));
    q.BindAll({code, name, salt, Hash(password, salt, kIterations), kIterations, cantonId});
    q.Run();
}

bool TReviewStore::CheckPassword(const QString& code, const QString& password) const {
    TSqlStatement q(FDb, QStringLiteral("select salt, hash, iterations from filer where code = ?"));
    q.Bind(1, code);
    if (!q.Step()) {
        // An unknown code costs the same time as a known one.
        Hash(password, QByteArrayLiteral("0123456789abcdef"), kIterations);
        return false;
    }
    // Uses the salt and count stored with the filer, not the current constant.
    return SameBytes(Hash(password, q.Value(0).toByteArray(), q.Value(2).toInt()), q.Value(1).toByteArray());
}

bool TReviewStore::SetPassword(const QString& code, const QString& password) {
    TSqlStatement find(FDb, QStringLiteral("select name, canton_id from filer where code = ?"));
    find.Bind(1, code);
    if (!find.Step())
        return false;
    // Name and division are read first because SetFiler overwrites them along with the hash.
    const QString name = find.Value(0).toString();
    const int canton = find.Value(1).toInt();
    SetFiler(code, name, password, canton);
    return true;
}

// An unknown filer gives nullopt, which callers must keep apart from 0, a known filer without a
// fixed division.
std::optional<int> TReviewStore::FilerCanton(const QString& code) const {
    TSqlStatement q(FDb, QStringLiteral("select canton_id from filer where code = ?"));
    q.Bind(1, code);
    if (!q.Step())
        return std::nullopt;
    return q.Value(0).toInt();
}

std::optional<TReviewStore::TReceiveRow> TReviewStore::Receive(int id) const {
    TSqlStatement q(FDb, kReceiveColumns + QStringLiteral("where id = ?"));
    q.Bind(1, id);
    if (!q.Step())
        return std::nullopt;
    return ReadReceive(q);
}

std::optional<TReviewStore::TReceiveRow> TReviewStore::ReceiveByUpload(const QString& userCode,
                                                                       const QString& uploadName) const {
    TSqlStatement q(FDb, kReceiveColumns + QStringLiteral("where user_code = ? and upload_name = ?"));
    q.BindAll({userCode, uploadName});
    if (!q.Step())
        return std::nullopt;
    return ReadReceive(q);
}

std::optional<TReviewStore::TReceiveRow> TReviewStore::ReceiveByReply(const QString& replyName) const {
    TSqlStatement q(FDb, kReceiveColumns + QStringLiteral("where reply_name = ? and reply_name <> ''"));
    q.Bind(1, replyName);
    if (!q.Step())
        return std::nullopt;
    return ReadReceive(q);
}

QList<TReviewStore::TReceiveRow> TReviewStore::Receives() const {
    QList<TReceiveRow> list;
    TSqlStatement q(FDb, kReceiveColumns + QStringLiteral("order by id"));
    while (q.Step())
        list.append(ReadReceive(q));
    return list;
}

// The table allows one row per filer and upload name, so an upload being resumed has to be found
// with ReceiveByUpload rather than begun again.
int TReviewStore::BeginReceive(const QString& userCode, const QString& uploadName, qint64 fileSize) {
    TSqlStatement q(FDb, QStringLiteral("insert into receive (user_code, upload_name, file_size, received) "
                                        "values (?, ?, ?, 0)"));
    q.BindAll({userCode, uploadName, fileSize});
    q.Run();
    // This is the connection's latest insert into whichever table, so nothing else, such as
    // LogCall, may insert in between. Inserts by other processes do not affect it.
    return int(sqlite3_last_insert_rowid(FDb));
}

// Takes the total so far, not the size of the latest chunk. An unknown id updates no row.
void TReviewStore::SetReceived(int id, qint64 received) {
    TSqlStatement q(FDb, QStringLiteral("update receive set received = ? where id = ?"));
    q.BindAll({received, id});
    q.Run();
}

// Marks the row complete whatever r.Complete says. The filer, upload name, declared size and reply
// name are not written, so changes to them in r are lost.
void TReviewStore::CompleteReceive(const TReceiveRow& r) {
    TSqlStatement q(
        FDb, QStringLiteral(
                 "update receive set complete = 1, received = ?, unit_infos = ?, unit_name = ?, canton = ?, "
                 "item_name = ?, biz_name = ?, check_flag = ?, check_result = ?, upload_date = ?, "
                 "receive_flag = ?, censor_flag = ?, censor_result = ?, rec_id = ? where id = ?"));
    q.BindAll({r.Received, r.UnitInfos, r.UnitName, r.Canton, r.ItemName, r.BizName, r.CheckFlag,
               r.CheckResult, r.UploadDate, r.ReceiveFlag, r.CensorFlag, r.CensorResult, r.RecId, r.Id});
    q.Run();
}

void TReviewStore::SetReview(int id, const std::optional<QString>& receiveFlag,
                             const std::optional<QString>& censorFlag,
                             const std::optional<QString>& censorResult,
                             const std::optional<QString>& replyName) {
    // An absent value leaves its column as it was. Column names cannot be bound as parameters, so
    // they are put into the text; they must stay literals from the calls below.
    auto set = [&](const char* column, const std::optional<QString>& value) {
        if (!value)
            return;
        TSqlStatement q(FDb,
                        QStringLiteral("update receive set %1 = ? where id = ?").arg(QLatin1String(column)));
        q.BindAll({*value, id});
        q.Run();
    };
    set("receive_flag", receiveFlag);
    set("censor_flag", censorFlag);
    set("censor_result", censorResult);
    set("reply_name", replyName);
}

// Only builds the name: package 100001 is "package-100001.zip.part" until complete and
// "package-100001.zip" afterwards. Moving the file from one to the other is left to the caller.
QString TReviewStore::PackageFile(int id, bool complete) const {
    return FFilesDir + QStringLiteral("package-%1.zip").arg(id) +
           (complete ? QString() : QStringLiteral(".part"));
}

QString TReviewStore::ReplyFile(int id) const {
    return FFilesDir + QStringLiteral("reply-%1.bin").arg(id);
}

void TReviewStore::LogCall(const QString& operation, const QString& soapAction, const QString& contentType,
                           const QString& params, const QString& outcome) {
    // SQLite's datetime('now') is in UTC, so logged times can differ from the local clock.
    TSqlStatement q(FDb,
                    QStringLiteral("insert into call_log (at, operation, soap_action, content_type, params, "
                                   "outcome) values (datetime('now'), ?, ?, ?, ?, ?)"));
    q.BindAll({operation, soapAction, contentType, params, outcome});
    q.Run();
}
