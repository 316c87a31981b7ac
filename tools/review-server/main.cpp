// The reference review service: answers the data exchange operations on a local
// address for the demo and the tests, and a small command line to look after its
// filers and walk a received package through review.
//
//   review-server init    --db FILE [--seed FILE]
//   review-server serve   --db FILE [--listen ADDR] [--port N] [--port-file FILE] [--domain D]
//                         [--parent-pid PID] [--point-ini FILE] [--tls-cert FILE --tls-key FILE]
//                         [--drop-offset N --drop-count K] [--garbage OP]... [--stall OP]...
//                         [--cut-reply N]
//   review-server filer   --db FILE --code C --name N [--canton ID]     (password on standard input)
//   review-server review  --db FILE --id N [--receive-flag V] [--censor-flag V]
//                         [--censor-result-file FILE] [--reply-file FILE [--reply-name NAME]]
//   review-server config  --db FILE --auto-review check|reject|none
//   review-server list    --db FILE

#include "utReviewHttpServer.h"
#include "utReviewService.h"
#include "utReviewStore.h"

#include "exchange/client/utExchangeOperations.h"
#include "exchange/client/utServiceSettings.h"
#include "platform/qxError.h"
#include "platform/utIniFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace {

// The stream is built on first use and shared from then on, so Serve and the list command write
// through one buffer. Both end their lines with Qt::endl, which flushes; a program reading a pipe
// gets the line at once.
QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// Writes one line to standard error and ends the process with exit code 2. std::exit does not
// unwind the stack, so the callers' locals are not destroyed and main's catch block is not
// involved. Being noreturn, it also lets callers carry on without an else branch.
[[noreturn]] void Fail(const QString& text) {
    QTextStream(stderr) << "review-server: " << text << Qt::endl;
    std::exit(2);
}

QString ReadFileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Lines "canton|id|code|name|level|senior" and "filer|code|name|canton|password";
// '#' starts a comment.
void Seed(TReviewStore& store, const QString& file) {
    // Trimming each line below takes off the '\r' of a file with CRLF ends. A '#' counts as a
    // comment at the start of a line only, so one inside a name or password is kept.
    const QStringList lines = ReadFileText(file).split(QLatin1Char('\n'));
    int number = 0;
    for (const QString& raw : lines) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The field count is checked before the fields are indexed: "filer|F01|Ann|3|pw" has five
        // and passes, while a '|' inside the password would make six and stop the run. The line
        // puts the canton before the password and SetFiler takes them the other way round, hence
        // f[4] before f[3]. Entries above a bad line have already gone to the store by then.
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.value(0) == QLatin1String("canton") && f.size() == 6)
            store.AddCanton({f[1].toInt(), f[2], f[3], f[4].toInt(), f[5].toInt()});
        else if (f.value(0) == QLatin1String("filer") && f.size() == 5)
            store.SetFiler(f[1], f[2], f[4], f[3].toInt());
        else
            Fail(QStringLiteral("%1:%2: not a canton or filer line").arg(file).arg(number));
    }
}

// Builds the service, sets the planned faults and TLS, opens the port, announces it and then runs
// the event loop until something quits it. The server keeps references to the store and the
// service, so it is declared after the service and destroyed before it.
int Serve(TReviewStore& store, const QCommandLineParser& p) {
    TReviewService service(store);
    const QString domain = p.value(QStringLiteral("domain")).isEmpty() ? kDefaultNamespaceDomain
                                                                       : p.value(QStringLiteral("domain"));
    TReviewHttpServer server(store, service, domain);
    TFaultPlan faults;
    // An offset without a count drops one chunk. A count without an offset has no effect, because
    // the plan then keeps its DropCount of 0.
    if (p.isSet(QStringLiteral("drop-offset"))) {
        faults.DropOffset = p.value(QStringLiteral("drop-offset")).toLongLong();
        faults.DropCount =
            p.isSet(QStringLiteral("drop-count")) ? p.value(QStringLiteral("drop-count")).toInt() : 1;
    }
    // --garbage and --stall may be repeated, one operation each time. The names are compared
    // exactly, case included, with the operation element in the request body.
    for (const QString& op : p.values(QStringLiteral("garbage")))
        faults.GarbageOperations.insert(op);
    for (const QString& op : p.values(QStringLiteral("stall")))
        faults.StallOperations.insert(op);
    if (p.isSet(QStringLiteral("cut-reply")))
        faults.ReplyCutAt = p.value(QStringLiteral("cut-reply")).toLongLong();
    server.SetFaultPlan(faults);
    const bool tls = p.isSet(QStringLiteral("tls-cert"));
    // --tls-cert alone decides between HTTPS and HTTP. Given without --tls-key, the key file has
    // an empty name, cannot be opened, and the start fails instead of falling back to HTTP.
    if (tls) {
        QFile certFile(p.value(QStringLiteral("tls-cert")));
        QFile keyFile(p.value(QStringLiteral("tls-key")));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("cannot read the certificate or its key"));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (cert.isNull() || key.isNull())
            Fail(QStringLiteral("the certificate or its key is not PEM"));
        // Must come before listen: the certificate and key apply to ports opened afterwards.
        server.sslSetup(cert, key);
    }
    const QHostAddress address(p.value(QStringLiteral("listen")).isEmpty()
                                   ? QStringLiteral("127.0.0.1")
                                   : p.value(QStringLiteral("listen")));
    // Without --port the number is 0, which asks the system for a free port. The return value is
    // the port really opened, or 0 on failure, so everything below uses it and not the option.
    const quint16 port = server.listen(address, quint16(p.value(QStringLiteral("port")).toUInt()));
    if (port == 0)
        Fail(QStringLiteral("cannot listen on %1:%2")
                 .arg(address.toString(), p.value(QStringLiteral("port"))));
    const QString url = QStringLiteral("%1://%2:%3")
                            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), address.toString())
                            .arg(port);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a starter polling
    // for the port file does not find it half written.
    if (p.isSet(QStringLiteral("port-file"))) {
        QSaveFile f(p.value(QStringLiteral("port-file")));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(port) + '\n') < 0 || !f.commit())
            Fail(QStringLiteral("cannot write the port file"));
    }
    if (p.isSet(QStringLiteral("point-ini"))) {
        // The demo program folder's settings name this service's description.
        TIniFile ini(p.value(QStringLiteral("point-ini")));
        ini.WriteString(QStringLiteral("DXPWS"), QStringLiteral("WSURL"),
                        url + kServicePath + QStringLiteral("?wsdl"));
        if (!ini.UpdateFile())
            Fail(QStringLiteral("cannot write %1: %2").arg(ini.FileName(), ini.ErrorString()));
    }
    // Printed after the port file and the settings are written, so a starter that waits for this
    // line can read both straight away.
    Out() << "listening " << url << Qt::endl;

    // Declared outside the platform block and at function level, because the timer has to live as
    // long as the event loop below.
    QTimer parentWatch;
#ifdef Q_OS_UNIX
    // Started for a test or the demo program: the service goes when its starter does.
    const qint64 parent = p.value(QStringLiteral("parent-pid")).toLongLong();
    // A missing or unreadable --parent-pid converts to 0 and leaves the watch off. Signal 0
    // delivers nothing and just asks whether the process can be signalled; the question is
    // repeated every half second.
    if (parent > 0) {
        QObject::connect(&parentWatch, &QTimer::timeout, [parent] {
            if (::kill(pid_t(parent), 0) != 0)
                QCoreApplication::quit();
        });
        parentWatch.start(500);
    }
#endif
    return QCoreApplication::exec();
}

// Records a reviewer's decision on one package by hand, where AutoReview in the service does it by
// rule. A package still being uploaded is refused, since its details are filled in when the last
// byte arrives.
int Review(TReviewStore& store, const QCommandLineParser& p) {
    const int id = p.value(QStringLiteral("id")).toInt();
    const auto row = store.Receive(id);
    if (!row || !row->Complete)
        Fail(QStringLiteral("no received package %1").arg(id));
    // Keeps an option left out (nullopt) apart from one given with an empty value, a difference
    // that value() alone would hide.
    auto optional = [&](const QString& name) -> std::optional<QString> {
        if (!p.isSet(name))
            return std::nullopt;
        return p.value(name);
    };
    std::optional<QString> result;
    if (p.isSet(QStringLiteral("censor-result-file")))
        result = ReadFileText(p.value(QStringLiteral("censor-result-file")));
    std::optional<QString> replyName;
    if (p.isSet(QStringLiteral("reply-file"))) {
        const QString source = p.value(QStringLiteral("reply-file"));
        // QFile::copy refuses to overwrite, so an earlier reply has to be removed or a second
        // review of the same package would fail. The copy is made before SetReview, so a failed
        // copy stops the command before the new name is recorded.
        QFile::remove(store.ReplyFile(id));
        if (!QFile::copy(source, store.ReplyFile(id)))
            Fail(QStringLiteral("cannot copy %1").arg(source));
        // The name the service announces; a test may give one of its own (a hostile one).
        replyName = p.isSet(QStringLiteral("reply-name"))
                        ? p.value(QStringLiteral("reply-name"))
                        : QStringLiteral("Reply\\%1\\%2").arg(id).arg(QFileInfo(source).fileName());
    }
    // The reply name stored here is the key by which the client later asks for the document's size
    // and content. For package 12 and a source of /tmp/answer.doc it is Reply\12\answer.doc unless
    // --reply-name replaces it.
    store.SetReview(id, optional(QStringLiteral("receive-flag")), optional(QStringLiteral("censor-flag")),
                    result, replyName);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("review-server"));
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        Fail(QStringLiteral("usage: review-server init|serve|filer|review|config|list --db FILE ..."));
    // The command is taken out of the list, leaving the program name, which the parser skips,
    // followed by the options.
    const QString command = args.takeAt(1);

    // One set of options serves all commands, each option taking a value. An option that the
    // chosen command does not read is therefore accepted without a message.
    QCommandLineParser p;
    for (const char* name : {"db",         "seed",       "listen",       "port",        "port-file",
                             "domain",     "parent-pid", "tls-cert",     "tls-key",     "drop-offset",
                             "drop-count", "garbage",    "stall",        "code",        "name",
                             "canton",     "id",         "receive-flag", "censor-flag", "censor-result-file",
                             "reply-file", "reply-name", "cut-reply",    "auto-review"})
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    // parse() just reports success or failure, unlike process(), which would print and exit by
    // itself; errors so keep this program's own format and exit code.
    if (!p.parse(args))
        Fail(p.errorText());
    if (!p.isSet(QStringLiteral("db")))
        Fail(QStringLiteral("--db is required"));

    try {
        // The store is opened before the command is looked at, so init without a seed needs
        // nothing more than this line. It stays open for as long as Serve runs.
        TReviewStore store(p.value(QStringLiteral("db")));
        if (command == QLatin1String("init")) {
            if (p.isSet(QStringLiteral("seed")))
                Seed(store, p.value(QStringLiteral("seed")));
            return 0;
        }
        if (command == QLatin1String("serve"))
            return Serve(store, p);
        if (command == QLatin1String("filer")) {
            // The password comes on standard input, never on the command line where
            // other users could read it.
            QTextStream in(stdin);
            const QString password = in.readLine();
            // Without --canton the number is 0, the same value GetCantonInfo falls back to for a
            // filer who has no canton.
            store.SetFiler(p.value(QStringLiteral("code")), p.value(QStringLiteral("name")), password,
                           p.value(QStringLiteral("canton")).toInt());
            return 0;
        }
        if (command == QLatin1String("review"))
            return Review(store, p);
        if (command == QLatin1String("config")) {
            const QString mode = p.value(QStringLiteral("auto-review"));
            // A missing option gives an empty mode and is refused here too. The check matters
            // because AutoReview treats a mode it does not know like "check".
            if (mode != QLatin1String("check") && mode != QLatin1String("reject") &&
                mode != QLatin1String("none"))
                Fail(QStringLiteral("--auto-review takes check, reject or none"));
            store.SetSetting(QStringLiteral("auto_review"), mode);
            return 0;
        }
        if (command == QLatin1String("list")) {
            // Partial uploads are listed as well: 4096/10000 with "partial" means that 4096 of the
            // announced 10000 bytes have arrived.
            for (const auto& r : store.Receives())
                Out() << r.Id << '\t' << r.UploadName << '\t' << r.Received << '/' << r.FileSize << '\t'
                      << (r.Complete ? "complete" : "partial") << '\t' << r.UnitName << '\t' << r.ItemName
                      << '\t' << r.CensorFlag << '\t' << r.ReplyName << Qt::endl;
            return 0;
        }
        Fail(QStringLiteral("unknown command %1").arg(command));
    } catch (const EQxError& e) {
        Fail(e.Message());
    }
}
