/*
 * Runs one hidden office process and holds the UNO connection to it over a named pipe. Ensure is
 * the way in: it returns with a live connection, reusing a running office or starting one, or
 * throws EQxError. Shutdown undoes a start in reverse and also clears the remains of a dead or
 * failed one, so Ensure calls it before starting afresh. Built without UNO, the class reports
 * nothing installed and Ensure throws.
 */
#include "utOffice.h"

#include "platform/qxError.h"
#include "printing/office/utEditor.h"
#include "printing/office/utOfficeUno_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QUuid>

#if QX_HAVE_UNO
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <csignal>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#include <unistd.h>
#endif
#endif

namespace {

// The environment variable wins over the folder compiled in; with neither, the result is empty.
QString ProgramFolder() {
    const QByteArray env = qgetenv("QX_OFFICE_PROGRAM_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef QX_OFFICE_PROGRAM_DIR
    return QStringLiteral(QX_OFFICE_PROGRAM_DIR);
#else
    return QString();
#endif
}

// The reason goes on a second line, so a caller can show the first line alone. Callers rely on
// this not returning: they carry on without a check.
[[noreturn]] void NotAvailable(const QString& reason) {
    throw EQxError(QString::fromUtf8(NoWordProcessorText) +
                   (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
}

} // namespace

#if !QX_HAVE_UNO
// make_unique in the constructor needs a complete type, even with nothing to hold.
struct TOffice::TImpl {};
#endif

TOffice::TOffice() : FImpl(std::make_unique<TImpl>()) {}

TOffice::~TOffice() {
    Shutdown();
}

TOffice& TOffice::Instance() {
    // Never destroyed: the office is ended from the application's post routine, while
    // the UNO runtime is still whole; a static destructor would run too late.
    static TOffice* office = [] {
        auto* o = new TOffice;
        qAddPostRoutine([] { TOffice::Instance().Shutdown(); });
        return o;
    }();
    return *office;
}

QString TOffice::ProgramDir() {
    return ProgramFolder();
}

bool TOffice::Installed() {
#if QX_HAVE_UNO
    // The check looks at soffice.bin, the same executable Ensure starts, not at the soffice
    // launcher.
    return QFileInfo(QDir(ProgramFolder()).filePath(QStringLiteral("soffice.bin"))).isExecutable();
#else
    return false;
#endif
}

#if QX_HAVE_UNO

// A live process is not enough: the desktop must have been obtained and the bridge not marked as
// lost.
bool TOffice::Running() const {
    return FImpl->Process && FImpl->Process->state() == QProcess::Running && FImpl->Desktop.is() &&
           !FImpl->Lost;
}

qint64 TOffice::Pid() const {
    return FImpl->Process ? FImpl->Process->processId() : 0;
}

namespace {

// Starts soffice.bin listening on the pipe; the child dies with the program.
std::unique_ptr<QProcess> StartProcess(const QString& program, const QString& profileUrl,
                                       const QString& pipe) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    // The separate profile keeps this office apart from one the user has open. The accept string
    // must name the same pipe and protocol as the URL that Ensure resolves.
    process->setArguments(
        {QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
         QStringLiteral("--norestore"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
         QStringLiteral("-env:UserInstallation=") + profileUrl,
         QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The svp plugin draws in memory, so no display is needed.
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    process->setProcessEnvironment(env);
#if defined(Q_OS_LINUX)
    // The id is taken before the fork. Should the program die before prctl takes effect, the death
    // signal would never come; the changed parent id shows this and the child exits.
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        // Killed together with the program, even when the program is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
    });
#endif
    process->start();
    return process;
}

} // namespace

void TOffice::Ensure() {
    // Without an event loop the process's state is only learnt by asking.
    if (FImpl->Process)
        FImpl->Process->waitForFinished(0);
    if (Running())
        return;
    // An office that died leaves its process object, references and profile behind; they are
    // cleared before new ones are made.
    Shutdown();
    if (!Installed())
        NotAvailable(QString());
    // One clock covers both attempts, so a restart gets what is left of TimeoutMs rather than a
    // new allowance.
    QElapsedTimer clock;
    clock.start();
    TImpl& d = *FImpl;
    try {
        // The local context survives Shutdown and is therefore made once. The variable has to be
        // set before the bootstrap, which reads it.
        if (!d.LocalContext.is()) {
            // The office's types must be known on our side of the bridge too.
            const QString dir = ProgramFolder();
            qputenv("URE_MORE_TYPES",
                    QUrl::fromLocalFile(dir + QStringLiteral("/types/offapi.rdb")).toEncoded());
            d.LocalContext = cppu::defaultBootstrap_InitialComponentContext(
                ToOU(QUrl::fromLocalFile(dir + QStringLiteral("/unorc")).toString()));
        }
    } catch (const css::uno::Exception& e) {
        NotAvailable(FromOU(e.Message));
    }
    d.Profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qx-office-XXXXXX"));
    if (!d.Profile->isValid())
        NotAvailable(d.Profile->errorString());
    // Process id and UUID make the name unique, so a leftover office or a second program is not
    // reached by mistake.
    d.PipeName = QStringLiteral("qx_office_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("soffice.bin"));
    const QString profileUrl = QUrl::fromLocalFile(d.Profile->path()).toString();
    const OUString url =
        ToOU(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(d.PipeName));
    css::uno::Reference<css::bridge::XUnoUrlResolver> resolver;
    try {
        resolver = css::bridge::UnoUrlResolver::create(d.LocalContext);
    } catch (const css::uno::Exception& e) {
        NotAvailable(FromOU(e.Message));
    }
    // A first start on a new profile may end with 81 ("restart me"): start once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second attempt keeps the profile, which the first run has prepared, and the pipe
        // name, so url stays valid.
        d.Process = StartProcess(program, profileUrl, d.PipeName);
        if (!d.Process->waitForStarted(5000))
            NotAvailable(d.Process->errorString());
        bool restart = false;
        while (clock.elapsed() < TimeoutMs) {
            // The exit is checked before connecting, so an office that has ended is reported at
            // once with its code instead of as a timeout.
            if (d.Process->waitForFinished(0) || d.Process->state() == QProcess::NotRunning) {
                if (attempt == 0 && d.Process->exitStatus() == QProcess::NormalExit &&
                    d.Process->exitCode() == 81) {
                    restart = true;
                    break;
                }
                NotAvailable(QStringLiteral("office exit code %1").arg(d.Process->exitCode()));
            }
            try {
                // Until the office listens on the pipe, resolve throws NoConnectException, and the
                // loop tries again after 50 ms.
                css::uno::Reference<css::uno::XInterface> remote = resolver->resolve(url);
                d.Context.set(remote, css::uno::UNO_QUERY_THROW);
                d.Desktop = css::frame::Desktop::create(d.Context);
                d.Lost = false;
                // The measured start time includes a first attempt that ended with 81.
                FStartMs = clock.elapsed();
                return;
            } catch (const css::connection::NoConnectException&) {
                QThread::msleep(50);
            } catch (const css::uno::Exception& e) {
                // Other UNO errors are final. The process just started is ended before the
                // exception leaves, so no office stays behind half connected.
                Shutdown();
                NotAvailable(FromOU(e.Message));
            }
        }
        // Without a restart request the loop ended because time ran out, and a second start could
        // not finish either.
        if (!restart)
            break;
    }
    Shutdown();
    NotAvailable(QStringLiteral("timeout"));
}

// Can be called in any state, also twice. The office is first asked to end, then given 5 seconds,
// then killed and awaited for up to 2 more.
void TOffice::Shutdown() {
    TImpl& d = *FImpl;
    // A lost bridge gets no call; the process is then left to the wait and kill below.
    if (d.Desktop.is() && !d.Lost) {
        try {
            d.Desktop->terminate();
        } catch (const css::uno::Exception&) {
            // The office going away in the middle of the call is the normal end.
        }
    }
    d.Desktop.clear();
    d.Context.clear();
    if (d.Process) {
        if (d.Process->state() != QProcess::NotRunning && !d.Process->waitForFinished(5000)) {
            d.Process->kill();
            d.Process->waitForFinished(2000);
        }
        d.Process.reset();
    }
    // The profile folder is deleted after the process, which keeps files open in it while running.
    d.Profile.reset();
    d.Lost = false;
}

#else

bool TOffice::Running() const {
    return false;
}
qint64 TOffice::Pid() const {
    return 0;
}
// Callers get the same error as on a machine without an office, so they need no separate case for
// this build.
void TOffice::Ensure() {
    NotAvailable(QString());
}
void TOffice::Shutdown() {}

#endif
