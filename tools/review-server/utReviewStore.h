#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

// The review service's own records in one SQLite file: filers with their password
// hashes, administrative divisions, received packages with their review state and
// reply file, a log of calls, and the service's settings. Package and reply files lie
// in a folder beside it.
class TReviewStore {
public:
    // Opens or creates the store; EQxError when it cannot.
    explicit TReviewStore(const QString& dbFile);
    ~TReviewStore();
    TReviewStore(const TReviewStore&) = delete;
    TReviewStore& operator=(const TReviewStore&) = delete;

    sqlite3* Db() const { return FDb; }
    // Folder of the package and reply files, with trailing '/'.
    QString FilesDir() const { return FFilesDir; }

    QString Setting(const QString& name, const QString& defaultValue = QString()) const;
    void SetSetting(const QString& name, const QString& value);

    // ---- filers and divisions ----
    struct TCantonRow {
        int Id = 0;
        QString Code, Name;
        int Level = 0; // 0 city, 1 county
        int SeniorId = 0;
    };
    void AddCanton(const TCantonRow& canton);
    QList<TCantonRow> Cantons() const;
    std::optional<TCantonRow> Canton(int id) const;
    std::optional<TCantonRow> CantonByCode(const QString& code) const;
    // cantonId 0: the filer may choose any division.
    void SetFiler(const QString& code, const QString& name, const QString& password, int cantonId);
    // True when the filer exists and the password is theirs (compared as hashes).
    bool CheckPassword(const QString& code, const QString& password) const;
    bool SetPassword(const QString& code, const QString& password);
    std::optional<int> FilerCanton(const QString& code) const;

    // ---- received packages ----
    struct TReceiveRow {
        int Id = 0;
        QString UserCode, UploadName;
        qint64 FileSize = 0, Received = 0;
        QString UnitInfos, UnitName, Canton, ItemName, BizName;
        qint64 CheckFlag = 0;
        QString CheckResult, UploadDate;
        bool Complete = false;
        QString ReceiveFlag, CensorFlag, CensorResult, ReplyName, RecId;
    };
    std::optional<TReceiveRow> Receive(int id) const;
    std::optional<TReceiveRow> ReceiveByUpload(const QString& userCode, const QString& uploadName) const;
    std::optional<TReceiveRow> ReceiveByReply(const QString& replyName) const;
    QList<TReceiveRow> Receives() const;
    int BeginReceive(const QString& userCode, const QString& uploadName, qint64 fileSize);
    void SetReceived(int id, qint64 received);
    void CompleteReceive(const TReceiveRow& row);
    void SetReview(int id, const std::optional<QString>& receiveFlag,
                   const std::optional<QString>& censorFlag, const std::optional<QString>& censorResult,
                   const std::optional<QString>& replyName);
    QString PackageFile(int id, bool complete) const;
    QString ReplyFile(int id) const;

    // ---- call log ----
    void LogCall(const QString& operation, const QString& soapAction, const QString& contentType,
                 const QString& params, const QString& outcome);

private:
    sqlite3* FDb = nullptr;
    QString FFilesDir;
};
