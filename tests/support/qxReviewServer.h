#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The reference review service in a process of its own for one test: its store in
// a temporary folder, seeded with the demo's divisions and filers, listening on a
// free loopback port that the service picks itself.
class TReviewServer {
public:
    TReviewServer();
    ~TReviewServer();

    // Adds the divisions and filers of a seed file to the store (made with the demo's first).
    bool Seed(const QString& seedFile);

    // Starts "review-server serve" with the extra options (faults, TLS). False with
    // the reason in Error() when it did not come up.
    bool Start(const QStringList& serveOptions = {});
    void Stop();
    const QString& Error() const { return FError; }
    // The service's process, while it runs (0 otherwise).
    qint64 ProcessId() const { return FProcess.processId(); }

    // "http://127.0.0.1:<port>" (https with TLS).
    QString BaseUrl() const { return FBaseUrl; }
    QString ServiceUrl() const;
    QString WsdlUrl() const;
    QString DbFile() const;
    QString TempPath(const QString& name) const;

    // Runs a command of the service's command line ("review", "config", "filer") on its
    // store; input goes to the standard input. False with Error() set on failure.
    bool Run(const QString& command, const QStringList& options, const QByteArray& input = QByteArray());

    // The first value of a statement on the service's store, or an invalid variant.
    QVariant Scalar(const QString& sql, const QVariantList& values = {}) const;
    // Every row of a statement, each row's values joined by '|'.
    QStringList Rows(const QString& sql, const QVariantList& values = {}) const;

    static QString Executable();

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    QString FBaseUrl;
    QString FError;
};
