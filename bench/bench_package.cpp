// Packing and unpacking a case with a large document folder, beside Info-ZIP's zip
// and unzip on the same files and the time just to read them (the disk's limit).
//
//   bench_package [MB]     the size of the generated pages (default 1024)
//   QX_BENCH_DIR=<folder>  where the case is made (default: the temporary folder)
//
// Every program runs as a child process so that its peak memory is its own; the peak
// of packing is printed for a quarter of the pages and for all of them: it must stay
// flat as the package grows.
#include "package/utPackage.h"
#include "platform/qxError.h"
#include "qxBench.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TRun {
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time of the program: what the machine's load does not inflate
    long PeakKB = 0;
    int Status = -1;
};

// The high-water mark of a running process's resident memory, from /proc.
long HighWaterKB(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Runs a program to its end; wall time and its peak resident memory. The peak is
// watched in /proc while the program runs: the rusage of a child started from this
// (larger) process counts this process's memory as the child's from its start.
TRun Spawn(const QStringList& args, const QString& cwd = QString()) {
    TRun run;
    QList<QByteArray> bytes;
    for (const QString& a : args)
        bytes << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QString oldDir = QDir::currentPath();
    if (!cwd.isEmpty())
        QDir::setCurrent(cwd);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        QDir::setCurrent(oldDir);
        return run;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const long peak = HighWaterKB(pid);
        if (wait4(pid, &status, WNOHANG, &usage) == pid)
            break;
        run.PeakKB = std::max(run.PeakKB, peak);
        usleep(2000);
    }
    run.Seconds = double(timer.nsecsElapsed()) / 1e9;
    run.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QDir::setCurrent(oldDir);
    return run;
}

// Reads every file below the folder once, as packing must.
double ReadAll(const QString& dir) {
    QElapsedTimer timer;
    timer.start();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (f.read(buffer.data(), buffer.size()) > 0) {
        }
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Reads every file once and writes the bytes to one file that is synced to the disk
// at the end: the least any packer has to do that leaves its package on the disk
// before reporting success, as ours does. Writing starts as the bytes arrive, as
// ours does, so the disk writes while it still reads.
double CopyAllSynced(const QString& dir, const QString& extraFile, const QString& out) {
    QElapsedTimer timer;
    timer.start();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    off_t at = 0;
    auto copy = [&](const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (qint64 n; (n = f.read(buffer.data(), buffer.size())) > 0;) {
            if (::write(fd, buffer.constData(), size_t(n)) != n)
                return;
            ::sync_file_range(fd, at, n, SYNC_FILE_RANGE_WRITE);
            at += n;
        }
    };
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        copy(it.next());
    copy(extraFile);
    ::fdatasync(fd);
    ::close(fd);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile::remove(out);
    return seconds;
}

// Drops the folder's files from the page cache, so that the next run reads them from
// the disk. Dirty pages cannot be dropped: everything is written out first.
void Evict(const QString& dir) {
    sync();
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

qint64 FolderBytes(const QString& dir) {
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// A scanned page: noise, which JPEG cannot squeeze much, like paper grain at 200 dpi.
QByteArray PageJpeg(int seed) {
    QImage image(1700, 2300, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 200 + int(random.bounded(56));
            line[x] = qRgb(grey, grey, grey - int(random.bounded(8)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 75);
    return bytes;
}

// The case: a report-data file of 8 MB and pages up to the size asked for.
void MakeCase(const QString& dir, const QString& name, qint64 pageBytes, const QList<QByteArray>& pages) {
    QDir().mkpath(dir + QLatin1Char('/') + name);
    QFile mdb(dir + QLatin1Char('/') + name + QStringLiteral(".mdb"));
    mdb.open(QIODevice::WriteOnly);
    for (int i = 0; i < 8 * 1024; ++i)
        mdb.write(QStringLiteral("%1|建设用地审批|宗地%2|面积%3平方米|")
                      .arg(i)
                      .arg(i * 7)
                      .arg(i * 13.5)
                      .toUtf8()
                      .leftJustified(1024, ' '));
    qint64 written = 0;
    for (int n = 0; written < pageBytes; ++n) {
        const QByteArray& page = pages.at(n % pages.size());
        QFile f(QStringLiteral("%1/%2/R1_%3_%4_扫描页.jpg").arg(dir, name).arg(n / 20 + 1).arg(n % 20 + 1));
        f.open(QIODevice::WriteOnly);
        f.write(page);
        written += page.size();
    }
}

int ChildMain(const QStringList& args) {
    try {
        if (args.at(1) == QLatin1String("--pack"))
            PackPackage(args.at(2), args.at(3));
        else
            UnpackPackage(
                args.at(2), args.at(3), [](const TPackageEntry&) { return true; }, {}, qint64(64) << 30);
        return 0;
    } catch (const EQxError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
}

void Row(const char* what, const TRun& run, double base, const char* baseName) {
    std::printf("%-34s %8.2f s %7.2f s %8ld KB  %6.2fx %s%s\n", what, run.Seconds, run.CpuSeconds, run.PeakKB,
                base > 0 ? run.Seconds / base : 0.0, baseName, run.Status == 0 ? "" : "  (FAILED)");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 &&
        (args.at(1) == QLatin1String("--pack") || args.at(1) == QLatin1String("--unpack")))
        return ChildMain(args);

    const qint64 mb = args.size() > 1 ? args.at(1).toLongLong() : 1024;
    const QString base = qEnvironmentVariable("QX_BENCH_DIR", QDir::tempPath());
    QTemporaryDir work(base + QStringLiteral("/bench_package-XXXXXX"));
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("Making a case with %lld MB of scanned pages in %s ...\n", mb, qPrintable(work.path()));
    QList<QByteArray> pages;
    for (int i = 0; i < 12; ++i)
        pages << PageJpeg(i);
    MakeCase(work.path(), QStringLiteral("quarter"), (mb << 20) / 4, pages);
    MakeCase(work.path(), QStringLiteral("A"), mb << 20, pages);
    const QString recFile = work.filePath(QStringLiteral("A.mdb"));
    const qint64 bytes = FolderBytes(work.filePath(QStringLiteral("A"))) + QFileInfo(recFile).size();
    std::printf("%lld files, %.1f MB; page size %.0f KB\n\n",
                qlonglong(QDir(work.filePath(QStringLiteral("A"))).count() - 2), double(bytes) / (1 << 20),
                double(pages.first().size()) / 1024);

    // The disk's limit is the time to read the files from the disk, so every run starts
    // with them out of the page cache; the warm figures beside them show what is left
    // when the disk is out of the picture (memory bandwidth and the work itself).
    const QString folder = work.filePath(QStringLiteral("A"));
    const QByteArray loadBefore = LoadAverage();
    Evict(work.path());
    const double readCold = ReadAll(folder) + [&] {
        // the report-data file is read by packing too
        QFile f(recFile);
        f.open(QIODevice::ReadOnly);
        QElapsedTimer t;
        t.start();
        f.readAll();
        return double(t.nsecsElapsed()) / 1e9;
    }();
    const double readWarm = std::min(ReadAll(folder), ReadAll(folder));
    Evict(work.path());
    const double copyCold = CopyAllSynced(folder, recFile, work.filePath(QStringLiteral("copy.bin")));
    const QStringList packArgs{self, QStringLiteral("--pack"), recFile,
                               work.filePath(QStringLiteral("ours.zip"))};
    const TRun packWarm = Spawn(packArgs);
    Evict(work.path());
    const TRun pack = Spawn(packArgs);
    Evict(work.path());
    const TRun quarter = Spawn({self, QStringLiteral("--pack"), work.filePath(QStringLiteral("quarter.mdb")),
                                work.filePath(QStringLiteral("quarter.zip"))});
    Evict(work.path());
    const TRun zip =
        Spawn({QStringLiteral("zip"), QStringLiteral("-r"), QStringLiteral("-q"),
               work.filePath(QStringLiteral("infozip.zip")), QStringLiteral("A.mdb"), QStringLiteral("A")},
              work.path());
    Evict(work.path());
    const TRun zipStore =
        Spawn({QStringLiteral("zip"), QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-n"),
               QStringLiteral(".jpg"), work.filePath(QStringLiteral("infozip-n.zip")),
               QStringLiteral("A.mdb"), QStringLiteral("A")},
              work.path());
    Evict(work.path());
    const TRun unpack = Spawn({self, QStringLiteral("--unpack"), work.filePath(QStringLiteral("ours.zip")),
                               work.filePath(QStringLiteral("out-ours"))});
    Evict(work.path());
    const TRun unzip = Spawn({QStringLiteral("unzip"), QStringLiteral("-q"), QStringLiteral("-o"),
                              work.filePath(QStringLiteral("ours.zip")), QStringLiteral("-d"),
                              work.filePath(QStringLiteral("out-unzip"))});

    std::printf("Every run starts with the files out of the page cache, unless it says warm.\n");
    std::printf("Load average before the runs: %s; after: %s (%d processors)\n\n", loadBefore.constData(),
                LoadAverage().constData(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::printf("%-34s %10s %9s %11s  %s\n", "", "time", "cpu", "peak memory", "ratio");
    std::printf("%-34s %8.2f s\n", "read the files (disk limit)", readCold);
    std::printf("%-34s %8.2f s\n", "read the files, warm", readWarm);
    std::printf("%-34s %8.2f s %36.2fx of read\n", "copy the files, synced", copyCold,
                readCold > 0 ? copyCold / readCold : 0);
    Row("pack (ours)", pack, readCold, "of read");
    Row("pack (ours), a quarter of the pages", quarter, readCold, "of read");
    Row("pack (ours), warm", packWarm, readWarm, "of warm read");
    Row("zip -r", zip, readCold, "of read");
    Row("zip -r -n .jpg (pages stored)", zipStore, readCold, "of read");
    std::printf("%-34s %8.2fx (target: at most 1.0)\n", "ours / zip -r",
                zip.Seconds > 0 ? pack.Seconds / zip.Seconds : 0);
    std::printf("%-34s %8.2fx (target: at most 1.5)\n", "ours / read",
                readCold > 0 ? pack.Seconds / readCold : 0);
    std::printf("%-34s %8.2fx (the disk's limit for a synced package)\n", "ours / copy, synced",
                copyCold > 0 ? pack.Seconds / copyCold : 0);
    std::printf("\n");
    Row("unpack (ours)", unpack, unzip.Seconds, "of unzip");
    Row("unzip", unzip, readCold, "of read");
    std::printf("\npackage sizes: ours %.1f MB, zip -r %.1f MB\n",
                double(QFileInfo(work.filePath(QStringLiteral("ours.zip"))).size()) / (1 << 20),
                double(QFileInfo(work.filePath(QStringLiteral("infozip.zip"))).size()) / (1 << 20));
    // unzip writes the stored GBK names as they are, which QTemporaryDir cannot remove.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(work.path()).toStdString(), ignored);
    return 0;
}
