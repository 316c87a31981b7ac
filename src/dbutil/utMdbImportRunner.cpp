/*
 * Runs the import program as a child process and turns the lines it prints into status, table
 * lists and messages. Run clears the previous results, starts the child on a temporary output name
 * and waits in a local event loop, where each complete line goes to HandleLine and restarts the
 * stall timer. Once the child has ended, the remaining output is read before success is judged,
 * since the line that reports completion may be in it. Only then is the output renamed to the
 * target.
 */
#include "utMdbImportRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>

namespace {

// One path shared by all runners; while it is empty, Program falls back to the default beside the
// executable.
QString& ProgramPath() {
    static QString path;
    return path;
}

// The empty suffix is the database itself, the others the side files SQLite may leave next to it.
void RemoveDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

bool IsAccessFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The check needs 4 + 15 = 19 bytes, so a shorter file is refused. The signature is built with
    // an explicit length because it contains zero bytes.
    const QByteArray head = file.read(32);
    // Byte 4 on: the format's name, the same for every version since Access 95.
    return head.size() >= 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

void TMdbImportRunner::SetProgram(const QString& path) {
    ProgramPath() = path;
}

QString TMdbImportRunner::Program() {
    if (!ProgramPath().isEmpty())
        return ProgramPath();
    QString name = QStringLiteral("mdbimport");
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Only "@table" and "@rows" reach OnProgress; the other known words store their result and return,
// and unknown lines are ignored.
void TMdbImportRunner::HandleLine(const QString& line) {
    const QString word = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    if (word == QLatin1String("@table")) {
        // "@table <number> <count> <rows> <name>"
        FStatus.Table = rest.section(u' ', 0, 0).toInt();
        FStatus.TableCount = rest.section(u' ', 1, 1).toInt();
        FStatus.RowCount = rest.section(u' ', 2, 2).toLongLong();
        // The name is everything from the fourth field on, so it may contain spaces: "@table 2 5
        // 120 My Orders" gives table 2 of 5, 120 rows, "My Orders".
        FStatus.TableName = rest.section(u' ', 3);
        FStatus.Rows = 0;
    } else if (word == QLatin1String("@rows")) {
        FStatus.Rows = rest.toLongLong();
    } else if (word == QLatin1String("@copied")) {
        // "@copied <rows> <name>"
        FTables << qMakePair(rest.section(u' ', 1), rest.section(u' ', 0, 0).toLongLong());
        return;
    } else if (word == QLatin1String("@configuration")) {
        FIsConfiguration = true;
        return;
    } else if (word == QLatin1String("@problem")) {
        FProblems << rest;
        return;
    } else if (word == QLatin1String("@note")) {
        FNotes << rest;
        return;
    } else if (word == QLatin1String("@error")) {
        FChildError = rest;
        return;
    } else if (word == QLatin1String("@done")) {
        FDone = true;
        return;
    } else {
        return;
    }
    if (OnProgress)
        OnProgress(FStatus);
}

bool TMdbImportRunner::Run(const QString& source, const QString& target) {
    FError.clear();
    FChildError.clear();
    FProblems.clear();
    FNotes.clear();
    FTables.clear();
    FDone = false;
    FIsConfiguration = false;
    FStatus = TMdbImportStatus();
    const QString name = QFileInfo(source).fileName();

    if (QFileInfo::exists(target)) {
        FError = QStringLiteral("目标文件 %1 已经存在，导入不会覆盖它").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // The child writes under a name of its own beside the target; only a finished
    // import is renamed into place.
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath())) {
        FError = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(targetInfo.absolutePath()));
        return false;
    }
    // Staying in the target's folder lets the final rename work within one file system, and the
    // random part keeps parallel imports apart.
    const QString work = targetInfo.absoluteDir().filePath(
        QStringLiteral(".%1.%2.importing")
            .arg(targetInfo.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));

    QProcess child;
    QStringList args{QStringLiteral("--worker")};
    if (!Jet3Charset.isEmpty())
        args << QStringLiteral("--jet3-charset") << Jet3Charset;
    // The "--" conventionally ends the options, so a source name beginning with a dash is still
    // taken as a file.
    args << QStringLiteral("--") << source << work;
    child.setProcessChannelMode(QProcess::SeparateChannels);

    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    // Zero or a negative setting still gives the child one second.
    stall.setInterval(qMax(1, StallSeconds) * 1000);
    bool stalled = false;
    QByteArray pending;
    QByteArray diagnostics;
    // Output arrives in arbitrary pieces: from "@rows 10\n@ro" the first line is handled and "@ro"
    // waits for its rest. Decoding whole lines only also keeps a split UTF-8 character intact.
    auto readLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            stall.start();
            HandleLine(line);
        }
    };
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, readLines);
    QObject::connect(&child, &QProcess::readyReadStandardError, &loop, [&] {
        // The library's own warnings; kept (bounded) in case they explain a failure.
        diagnostics += child.readAllStandardError();
        if (diagnostics.size() > 8192)
            diagnostics = diagnostics.right(8192);
    });
    // The flag is set before the kill, so the forced end is reported as a stall and not as a
    // crash.
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        stalled = true;
        child.kill();
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // A child that fails to start emits no finished signal, so this case has to end the loop
    // itself.
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });

    child.start(Program(), args);
    if (!child.waitForStarted(30000)) {
        FError = QStringLiteral("无法启动导入程序 %1：%2")
                     .arg(QDir::toNativeSeparators(Program()), child.errorString());
        RemoveDatabaseFiles(work);
        return false;
    }
    stall.start();
    // The child may already have finished during waitForStarted; entering the loop then would wait
    // for a signal that has passed.
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    stall.stop();
    // The loop can also end because the application quits, with the child still running.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    readLines();
    // A last line without a newline gets one, so that readLines handles it too.
    if (!pending.trimmed().isEmpty()) {
        pending += '\n';
        readLines();
    }

    // Exit code 0 alone is not enough: the child must also have printed "@done" and left its
    // output file.
    const bool clean = !stalled && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                       FDone && QFileInfo::exists(work);
    if (!clean) {
        RemoveDatabaseFiles(work);
        if (stalled)
            FError = QStringLiteral("导入 %1 时读取程序在 %2 秒内没有任何进展，已被终止。文件可能已损坏。")
                         .arg(name)
                         .arg(StallSeconds);
        else if (child.exitStatus() == QProcess::CrashExit)
            FError =
                QStringLiteral("导入 %1 时读取程序异常终止。文件可能已损坏，没有生成任何文件。").arg(name);
        else if (!FChildError.isEmpty())
            FError = QStringLiteral("导入 %1 失败：%2").arg(name, FChildError);
        else
            FError = QStringLiteral("导入 %1 失败（读取程序退出码 %2）。").arg(name).arg(child.exitCode());
        return false;
    }
    // QFile::rename refuses an existing target, so a file that appeared there during the import is
    // not overwritten.
    if (!QFile::rename(work, target)) {
        RemoveDatabaseFiles(work);
        FError = QStringLiteral("导入的数据无法保存为 %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}
