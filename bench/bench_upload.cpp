// Upload of a data package to the reference review service on loopback: our chunked
// SOAP upload beside curl posting the same bytes in one plain request to the same
// service, in one run; the processor time each side took (on a busy machine the wall
// time also holds the waits for a core, which our many round trips feel more than
// curl's one stream); and the client's peak memory.
//   bench_upload [megabytes]   (100 by default)

#include "qxReviewServer.h"

#include "exchange/client/utDataExchangeSRV.h"
#include "exchange/client/utPackageUpload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Processor seconds (user and system) of this process, or of its children waited for.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Processor seconds of another running process, from /proc (0 where there is none).
double CpuSecondsOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which stands in parentheses: utime and stime
    // are the 12th and 13th of them.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const qint64 size = megabytes * 1048576;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("bench.zip"));
    {
        // Written a megabyte at a time, so making the file costs the client no memory.
        QFile f(package);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1048576, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (qint64 written = 0; written < size; written += block.size()) {
            generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block.constData(), std::min<qint64>(block.size(), size - written));
        }
    }
    const double baseMemory = PeakMegabytes();

    TReviewServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "review service: %s\n", qPrintable(server.Error()));
        return 1;
    }
    TServiceSettings settings;
    settings.NamespaceDomain = kDefaultNamespaceDomain;
    settings.DefaultHost = server.BaseUrl();
    auto proxy = GetDataExchangeSRVSoap(true, server.WsdlUrl(), settings);
    TPackageUploader uploader(*proxy);
    TUploadRequest request;
    request.PackagePath = package;
    request.UploadName = RandomUploadName(QStringLiteral("bench.zip"));
    request.UserCode = QStringLiteral("330000");
    request.UnitInfos = UnitInfosOf(QStringLiteral("单位"), QStringLiteral("330106"), QStringLiteral("项目"),
                                    QStringLiteral("建设用地审批"));
    request.CheckFlag = 1;
    const qint64 servicePid = server.ProcessId();
    double serviceCpu = CpuSecondsOf(servicePid);
    double clientCpu = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    uploader.Upload(request);
    const double ours = clock.elapsed() / 1000.0;
    const double peak = PeakMegabytes();
    clientCpu = CpuSeconds(RUSAGE_SELF) - clientCpu;
    const double serviceCpuOurs = CpuSecondsOf(servicePid) - serviceCpu;
    serviceCpu = CpuSecondsOf(servicePid);
    const double childrenCpu = CpuSeconds(RUSAGE_CHILDREN);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    double theirs = 0;
    if (!curl.isEmpty()) {
        QProcess p;
        clock.restart();
        p.start(curl, {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                       QStringLiteral("--data-binary"), QStringLiteral("@") + package, QStringLiteral("-H"),
                       QStringLiteral("Content-Type: application/octet-stream"),
                       server.BaseUrl() + QStringLiteral("/upload-raw")});
        p.waitForFinished(-1);
        theirs = clock.elapsed() / 1000.0;
    }
    const double curlCpu = CpuSeconds(RUSAGE_CHILDREN) - childrenCpu;
    const double serviceCpuCurl = CpuSecondsOf(servicePid) - serviceCpu;
    const double mb = double(size) / 1048576.0;
    std::printf("upload of %lld MB to the review service on loopback\n", static_cast<long long>(megabytes));
    std::printf("  ours (SOAP, %d chunks of 1 MiB as Base64): %.2f s, %.1f MB/s\n",
                TPackageUploader::CallCount(size), ours, mb / ours);
    if (theirs > 0)
        std::printf("  curl (one plain POST of the same bytes):  %.2f s, %.1f MB/s\n", theirs, mb / theirs);
    std::printf("  throughput ours/curl: %.0f %% (target at least 50 %%)\n",
                theirs > 0 ? 100.0 * theirs / ours : 0.0);
    std::printf("  processor time, ours: client %.2f s + service %.2f s; curl: %.2f s + service %.2f s\n",
                clientCpu, serviceCpuOurs, curlCpu, serviceCpuCurl);
    std::printf("  client peak memory: %.1f MB (%.1f MB before the upload; target under 64 MB)\n", peak,
                baseMemory);
    return 0;
}
