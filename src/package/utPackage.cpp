#include "utPackage.h"

#include "data/utAppState.h"
#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Deflate cannot shrink data by much more than 1:1032; a declared size beyond this
// ratio is a lie or another method's bomb, refused before a byte is written.
constexpr double kMaxRatio = 1100.0;
// Below this size the ratio says nothing (a few bytes of zeros compress to nothing).
constexpr qint64 kRatioFloor = qint64(1) << 20;
constexpr qint64 kChunk = qint64(1) << 20;

QByteArray NativePath(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8(); // libzip takes UTF-8 names on Windows
#else
    return QFile::encodeName(path);
#endif
}

fs::path FsPath(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString ZipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString ZipErrorText(zip_t* za) {
    return ZipErrorText(zip_get_error(za));
}

QString SizeText(qint64 bytes) {
    if (bytes >= (qint64(1) << 30))
        return QStringLiteral("%1 GB").arg(double(bytes) / double(qint64(1) << 30), 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'f', 1);
}

// Pages are JPEG files for the most part; deflating them costs time and gains
// nothing, so formats that are compressed already are stored as they are.
bool IsCompressedFormat(const QString& name) {
    static const QSet<QString> kStored = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),  QStringLiteral("jfif"),
        QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("jp2"),
        QStringLiteral("zip"),  QStringLiteral("rar"),  QStringLiteral("7z"),   QStringLiteral("gz"),
        QStringLiteral("bz2"),  QStringLiteral("xz"),   QStringLiteral("docx"), QStringLiteral("xlsx"),
        QStringLiteral("pptx"), QStringLiteral("mp3"),  QStringLiteral("mp4")};
    return kStored.contains(QFileInfo(name).suffix().toLower());
}

// A name the simplified-Chinese code page holds in one or two bytes per character.
bool IsGbkText(const QString& text) {
    qsizetype expected = 0;
    for (const QChar c : text) {
        if (c.isSurrogate())
            return false;
        expected += c.unicode() < 0x80 ? 1 : 2;
    }
    return Gbk::ByteLength(text) == expected;
}

// Names are stored in the code page the filing tools read (GBK, without the UTF-8
// mark); a name GBK cannot hold is stored as marked UTF-8.
zip_int64_t AddSource(zip_t* za, const QString& name, zip_source_t* src) {
    if (IsGbkText(name))
        return zip_file_add(za, Gbk::Encode(name).constData(), src, ZIP_FL_ENC_CP437);
    return zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
}

// The stored name as the writer meant it: marked UTF-8 (or UTF-8 carried in the
// Info-ZIP extra field) when the strict reading equals the raw bytes, else the code
// page of the filing tools.
QString EntryName(zip_t* za, zip_uint64_t index) {
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return QString();
    const QByteArray bytes(raw);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    const char* strict = zip_get_name(za, index, ZIP_FL_ENC_STRICT);
    if (strict && bytes == QByteArray(strict))
        return QString::fromUtf8(bytes);
    return Gbk::Decode(bytes);
}

bool IsLinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    const zip_uint32_t mode = attributes >> 16;
    if ((mode & 0170000) == 0120000) // a Unix symbolic link, whatever system is named
        return true;
    // Windows tools mark links and junctions with the reparse-point attribute.
    return opsys == ZIP_OPSYS_DOS && (attributes & 0x400) != 0;
}

Qt::CaseSensitivity FileNameCase() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

QString TargetKey(const QString& path) {
    return FileNameCase() == Qt::CaseSensitive ? path : path.toLower();
}

// An unused name in the folder for a file being written.
QString StagingName(const QString& dir) {
    for (;;) {
        const QString name = dir + QStringLiteral("/.qxunpack-") +
                             QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace

// ---- packing ----

QList<TPackageSource> PackageSources(const QString& recFile) {
    QList<TPackageSource> sources;
    const QFileInfo rec(recFile);
    sources.append({rec.absoluteFilePath(), rec.fileName(), rec.size()});
    const QString folder = DocFolderOf(rec.absoluteFilePath());
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return sources;
    const QString base = folderInfo.fileName();
    QList<TPackageSource> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files.append({info.absoluteFilePath(),
                      base + QLatin1Char('/') + root.relativeFilePath(info.absoluteFilePath()), info.size()});
    }
    std::sort(files.begin(), files.end(),
              [](const TPackageSource& a, const TPackageSource& b) { return a.Name < b.Name; });
    sources += files;
    return sources;
}

namespace {

// Pages are read by a thread of their own in large blocks, ahead of libzip, which
// takes them in small pieces to checksum and write; the archive goes out through
// large blocks that a second thread writes. So the disk reads while the processor
// works, and the thread that checksums never waits for a read or a write. The
// blocks in flight are capped, so memory stays the same whatever the package's size.
// Blocks far larger than these were slower: data that has left the processor's
// caches between the threads costs more to copy than the calls it saves (1 GB of
// pages: 4 MB blocks took twice the system time of 256 KB ones).
constexpr qint64 kReadBlock = qint64(256) << 10;
constexpr qint64 kReadQueue = qint64(8) << 20;
constexpr qint64 kWriteBlock = qint64(1) << 20;
constexpr qint64 kWriteQueue = qint64(8) << 20;
// How far ahead of the file being read the disk is told which files come next, so
// that it reads several at once.
constexpr qint64 kReadAheadBytes = qint64(64) << 20;

void AdviseWillNeed(const QString& path) {
#if defined(Q_OS_UNIX) && defined(POSIX_FADV_WILLNEED)
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// Reads the sources one after the other on its own thread and hands their bytes to
// the entries in order. A file that cannot be read to its end, or whose length is
// not what was listed (another program changed it while packing), ends the run with
// an error for its entry: such an entry must fail the package, not be stored short.
class TSourceReader {
public:
    explicit TSourceReader(const QList<TPackageSource>& sources) : FSources(sources) {
        FThread = std::thread([this] { Run(); });
    }
    ~TSourceReader() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TSourceReader(const TSourceReader&) = delete;
    TSourceReader& operator=(const TSourceReader&) = delete;

    // The next bytes of entry `index`: their count, 0 at its end, -1 on an error (then
    // Failure() tells it).
    qint64 Read(int index, char* data, qint64 len) {
        if (!FFailure.isEmpty())
            return -1;
        for (;;) {
            if (FCurrent.Entry == index && FCurrentPos < FCurrent.Data.size()) {
                const qint64 n = std::min<qint64>(len, FCurrent.Data.size() - FCurrentPos);
                std::memcpy(data, FCurrent.Data.constData() + FCurrentPos, size_t(n));
                FCurrentPos += n;
                return n;
            }
            if (FCurrent.Entry == index && FCurrent.Last)
                return 0;
            TBlock next;
            {
                std::unique_lock lock(FMutex);
                // The block read through goes back to the reading thread.
                if (FCurrent.Data.capacity() >= kReadBlock)
                    FSpare.push_back(std::move(FCurrent.Data));
                FCurrent.Data = QByteArray();
                FChanged.wait(lock, [this] { return !FQueue.empty() || FDone; });
                if (FQueue.empty()) {
                    FFailure = QStringLiteral("内部错误：文件已经读完");
                    return -1;
                }
                next = std::move(FQueue.front());
                FQueue.pop_front();
                FQueued -= next.Data.capacity();
            }
            FChanged.notify_all();
            if (!next.Error.isEmpty()) {
                FFailure = next.Error;
                return -1;
            }
            if (next.Entry < index)
                continue; // an entry that was never read through: its rest is not needed
            if (next.Entry > index) {
                FFailure = QStringLiteral("内部错误：文件的读取次序不对");
                return -1;
            }
            FCurrent = std::move(next);
            FCurrentPos = 0;
        }
    }
    QString Failure() const { return FFailure; }

private:
    struct TBlock {
        int Entry = -1;
        QByteArray Data;
        bool Last = false; // the entry's end, after its data
        QString Error;
    };

    void Push(TBlock block) {
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FStop || FQueue.empty() || FQueued < kReadQueue; });
            if (FStop)
                return;
            FQueued += block.Data.capacity();
            FQueue.push_back(std::move(block));
        }
        FChanged.notify_all();
    }
    bool Stopped() {
        std::lock_guard lock(FMutex);
        return FStop;
    }
    // Blocks are used again rather than allocated anew for each, so memory stays at
    // what the blocks in flight take.
    QByteArray SpareBlock() {
        QByteArray block;
        {
            std::lock_guard lock(FMutex);
            if (!FSpare.empty()) {
                block = std::move(FSpare.back());
                FSpare.pop_back();
            }
        }
        block.resize(kReadBlock);
        return block;
    }

    void Run() {
        qint64 start = 0;
        qsizetype advised = 0;
        qint64 advisedUpTo = 0;
        for (int i = 0; i < FSources.size() && !Stopped(); ++i) {
            const TPackageSource& source = FSources.at(i);
            while (advised < FSources.size() && advisedUpTo < start + source.Size + kReadAheadBytes) {
                AdviseWillNeed(FSources.at(advised).Path);
                advisedUpTo += FSources.at(advised).Size;
                ++advised;
            }
            start += source.Size;
            const QString shown = QDir::toNativeSeparators(source.Path);
            QFile file(source.Path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                Push({i, {}, false, QStringLiteral("不能读取文件%1：%2").arg(shown, file.errorString())});
                return;
            }
            qint64 got = 0;
            for (;;) {
                QByteArray data = SpareBlock();
                const qint64 n = file.read(data.data(), data.size());
                if (n < 0) {
                    Push({i, {}, false, QStringLiteral("不能读取文件%1：%2").arg(shown, file.errorString())});
                    return;
                }
                got += n;
                if (got > source.Size || (n == 0 && got != source.Size)) {
                    Push({i,
                          {},
                          false,
                          QStringLiteral("文件%1在打包过程中被改动（长度由 %2 变为 %3 字节）")
                              .arg(shown)
                              .arg(source.Size)
                              .arg(n == 0 ? got : file.size())});
                    return;
                }
                if (n == 0)
                    break;
                data.truncate(int(n));
                Push({i, std::move(data), false, {}});
                if (Stopped())
                    return;
            }
            Push({i, {}, true, {}});
        }
        {
            std::lock_guard lock(FMutex);
            FDone = true;
        }
        FChanged.notify_all();
    }

    const QList<TPackageSource>& FSources;
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TBlock> FQueue;
    std::vector<QByteArray> FSpare;
    qint64 FQueued = 0;
    bool FStop = false;
    bool FDone = false; // every file read
    // Used by libzip's thread only.
    TBlock FCurrent;
    qint64 FCurrentPos = 0;
    QString FFailure;
};

// One entry's data for libzip: the reader's bytes of that file, with the file's
// modification time and Unix mode, as libzip's own file source gives them.
struct TEntrySource {
    TSourceReader* Reader = nullptr;
    int Index = 0;
    qint64 Size = 0;
    time_t Mtime = 0;
    bool HasMode = false;
    zip_uint32_t Mode = 0;
    zip_error_t Error;
};

zip_int64_t EntrySourceCallback(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* e = static_cast<TEntrySource*>(ud);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: // owned by the packing run
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = e->Reader->Read(e->Index, static_cast<char*>(data),
                                         qint64(std::min<zip_uint64_t>(len, INT64_MAX)));
        if (n < 0)
            zip_error_set(&e->Error, ZIP_ER_READ, 0);
        return n;
    }
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &e->Error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(e->Size);
        st->mtime = e->Mtime;
        return sizeof(*st);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &e->Error);
        if (!attributes)
            return -1;
        if (e->HasMode) {
            // Unix values, as libzip's file source writes them: the mode in the high
            // half, the read-only flag of DOS in the low bit.
            attributes->valid |=
                ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
            attributes->host_system = ZIP_OPSYS_UNIX;
            attributes->external_file_attributes = (e->Mode << 16) | ((e->Mode & 0200) ? 0 : 1);
        }
        return sizeof(*attributes);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&e->Error, data, len);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&e->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The archive being written: libzip writes and seeks (back to each entry's header
// once its size and checksum are known); the bytes gather in a large block that a
// thread of its own writes at its place in a temporary file beside the package.
// Committing puts the file under the package's name in one step; a failure or a
// rollback removes it and leaves what was there before.
class TPackageOutput {
public:
    explicit TPackageOutput(const QString& target) : FTarget(target) { zip_error_init(&FError); }
    ~TPackageOutput() {
        Rollback();
        zip_error_fini(&FError);
    }
    TPackageOutput(const TPackageOutput&) = delete;
    TPackageOutput& operator=(const TPackageOutput&) = delete;

    QString Failure() const { return FFailure; }

    static zip_int64_t Callback(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<TPackageOutput*>(ud)->Command(data, len, cmd);
    }

private:
    zip_int64_t Fail(int zipError, const QString& text) {
        if (FFailure.isEmpty())
            FFailure = text;
        zip_error_set(&FError, zipError, 0);
        return -1;
    }

    zip_int64_t Command(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_STAT:
            // Always a new archive: libzip reads nothing of what is there now (it takes
            // a read error "no such file" for a file that is not there yet).
            zip_error_set(&FError, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_BEGIN_WRITE:
            return Begin();
        case ZIP_SOURCE_WRITE:
            return Write(static_cast<const char*>(data), qint64(std::min<zip_uint64_t>(len, INT64_MAX)));
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &FError);
            if (!args)
                return -1;
            const qint64 base = args->whence == SEEK_CUR ? FPos : args->whence == SEEK_END ? FEnd : 0;
            const qint64 pos = base + args->offset;
            if (pos < 0 ||
                (args->whence != SEEK_SET && args->whence != SEEK_CUR && args->whence != SEEK_END)) {
                zip_error_set(&FError, ZIP_ER_INVAL, 0);
                return -1;
            }
            if (pos < FBlockStart || pos > FBlockStart + FBlock.size()) {
                if (Submit() < 0)
                    return -1;
                FBlockStart = pos;
            }
            FPos = pos;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return FPos;
        case ZIP_SOURCE_COMMIT_WRITE:
            return Commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            Rollback();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // Asked only for an archive without entries, which packing never makes.
            return 0;
        case ZIP_SOURCE_FREE: // owned by the packing run
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, data, len);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Begin() {
        const QFileInfo target(FTarget);
        for (int attempt = 0;; ++attempt) {
            FFile.setFileName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                              QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                              QStringLiteral(".part"));
            if (FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                break;
            if (attempt > 8 || !target.absoluteDir().exists())
                return Fail(ZIP_ER_TMPOPEN, QStringLiteral("不能创建电子报件包文件%1：%2")
                                                .arg(QDir::toNativeSeparators(FTarget), FFile.errorString()));
        }
        FPos = FEnd = FBlockStart = 0;
        NewBlock();
        FWriteFailed = false;
        FStop = false;
        FThread = std::thread([this] { RunWriter(); });
        return 0;
    }

    zip_int64_t Write(const char* data, qint64 len) {
        if (FWriteFailed)
            return WriteFailure();
        const qint64 at = FPos - FBlockStart; // inside the block or at its end (see the seek)
        const qint64 overlap = std::min<qint64>(len, FBlock.size() - at);
        if (overlap > 0)
            std::memcpy(FBlock.data() + at, data, size_t(overlap));
        if (len > overlap)
            FBlock.append(data + overlap, qsizetype(len - overlap));
        FPos += len;
        FEnd = std::max(FEnd, FPos);
        if (FBlock.size() >= kWriteBlock && FPos == FBlockStart + FBlock.size()) {
            if (Submit() < 0)
                return -1;
            FBlockStart = FPos;
        }
        return len;
    }

    zip_int64_t WriteFailure() {
        std::lock_guard lock(FMutex);
        return Fail(ZIP_ER_WRITE, FWriteError);
    }

    // Hands the gathered block to the writing thread; waits while too much is on its way.
    zip_int64_t Submit() {
        if (FBlock.isEmpty())
            return 0;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FWriteFailed || FQueue.empty() || FQueued < kWriteQueue; });
            if (FWriteFailed) {
                lock.unlock();
                return WriteFailure();
            }
            FQueued += FBlock.capacity();
            FQueue.push_back({FBlockStart, std::move(FBlock)});
        }
        FChanged.notify_all();
        NewBlock();
        return 0;
    }

    // The next block to gather into: one the writing thread is done with, as the
    // reading side does.
    void NewBlock() {
        FBlock = QByteArray();
        {
            std::lock_guard lock(FMutex);
            if (!FSpare.empty()) {
                FBlock = std::move(FSpare.back());
                FSpare.pop_back();
            }
        }
        FBlock.resize(0);
        FBlock.reserve(kWriteBlock + (64 << 10));
    }

    void RunWriter() {
        for (;;) {
            QPair<qint64, QByteArray> job;
            {
                std::unique_lock lock(FMutex);
                FChanged.wait(lock, [this] { return FStop || !FQueue.empty(); });
                if (FQueue.empty())
                    return;
                job = std::move(FQueue.front());
                FQueue.pop_front();
                FQueued -= job.second.capacity();
            }
            FChanged.notify_all();
            if (!FWriteFailed && (!FFile.seek(job.first) || FFile.write(job.second) != job.second.size())) {
                std::lock_guard lock(FMutex);
                FWriteError = QStringLiteral("不能写入电子报件包文件%1：%2")
                                  .arg(QDir::toNativeSeparators(FTarget), FFile.errorString());
                FWriteFailed = true;
            }
            if (!FWriteFailed)
                StartWriteback(job.first, job.second.size());
            if (job.second.capacity() >= kWriteBlock) {
                std::lock_guard lock(FMutex);
                FSpare.push_back(std::move(job.second));
            }
        }
    }

    // The archive must be on the disk before it takes the package's name (see Commit).
    // Left alone, the kernel starts writing a gigabyte of fresh pages out only when the
    // sync asks for it, so the whole write would come after the whole read. Starting it
    // block by block lets the disk write while the pages are still being read. This
    // only starts the writes: an error they meet is reported by the sync in Commit.
    void StartWriteback(qint64 offset, qint64 length) {
#ifdef Q_OS_LINUX
        ::sync_file_range(FFile.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
        Q_UNUSED(offset);
        Q_UNUSED(length);
#endif
    }

    // Waits until everything handed over is written (or dropped, when discarding).
    void StopWriter(bool discard) {
        if (!FThread.joinable())
            return;
        {
            std::lock_guard lock(FMutex);
            if (discard) {
                FQueue.clear();
                FQueued = 0;
            }
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

    zip_int64_t Commit() {
        if (Submit() < 0)
            return -1;
        StopWriter(false);
        if (FWriteFailed)
            return WriteFailure();
        const QString temp = FFile.fileName();
        if (!FFile.flush())
            return Fail(ZIP_ER_WRITE, QStringLiteral("不能写入电子报件包文件%1：%2")
                                          .arg(QDir::toNativeSeparators(FTarget), FFile.errorString()));
        // The archive is on the disk before it takes the package's name: a power loss
        // after the rename must not leave an empty or partial package under that name
        // in place of the old one, and a disk that runs out of space while the file
        // system writes out what it deferred reports it here rather than never.
        if (::fdatasync(FFile.handle()) != 0)
            return Fail(ZIP_ER_WRITE, QStringLiteral("不能写入电子报件包文件%1：%2")
                                          .arg(QDir::toNativeSeparators(FTarget),
                                               QString::fromLocal8Bit(std::strerror(errno))));
        FFile.close();
        if (QFileInfo(FTarget).isFile()) // a package made again keeps the permissions it had
            QFile::setPermissions(temp, QFileInfo(FTarget).permissions());
        const QString error = ReplaceFile(temp, FTarget);
        if (!error.isEmpty())
            return Fail(
                ZIP_ER_RENAME,
                QStringLiteral("不能写入电子报件包文件%1：%2").arg(QDir::toNativeSeparators(FTarget), error));
        return 0;
    }

    void Rollback() {
        StopWriter(true);
        if (FFile.isOpen()) {
            FFile.close();
            FFile.remove();
        }
    }

    // Puts the finished temporary file under the target's name in one step.
    static QString ReplaceFile(const QString& temp, const QString& target) {
        std::error_code ec;
        fs::rename(FsPath(temp), FsPath(target), ec);
        if (ec) {
            QFile::remove(temp);
            return QString::fromLocal8Bit(ec.message().c_str());
        }
        return QString();
    }

    QString FTarget;
    QFile FFile;
    zip_error_t FError;
    QString FFailure;
    // libzip's side: the position it writes at, the archive's end, the block gathering.
    qint64 FPos = 0;
    qint64 FEnd = 0;
    qint64 FBlockStart = 0;
    QByteArray FBlock;
    // Shared with the writing thread.
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<QPair<qint64, QByteArray>> FQueue;
    std::vector<QByteArray> FSpare;
    qint64 FQueued = 0; // the blocks' memory, not their bytes: a header written again is a small block
    bool FStop = false;
    std::atomic<bool> FWriteFailed = false;
    QString FWriteError;
};

struct TPackProgressState {
    const TPackageProgress* Progress = nullptr;
    QList<qint64> Starts; // bytes before each entry
    QList<qint64> Sizes;
    qint64 Total = 0;
};

// libzip gives every entry an equal share of the range and moves through it as the
// entry's data is written; turned back into bytes, the bar moves with the work.
void PackProgressCallback(zip_t*, double progress, void* ud) {
    auto* state = static_cast<TPackProgressState*>(ud);
    const qsizetype n = state->Sizes.size();
    if (n == 0 || !state->Progress || !*state->Progress)
        return;
    const double scaled = std::clamp(progress, 0.0, 1.0) * double(n);
    const qsizetype j = std::min<qsizetype>(n - 1, qsizetype(std::floor(scaled)));
    const double within = std::clamp(scaled - double(j), 0.0, 1.0);
    const qint64 done =
        progress >= 1.0 ? state->Total : state->Starts.at(j) + qint64(within * double(state->Sizes.at(j)));
    (*state->Progress)(done, state->Total);
}
} // namespace

void PackPackage(const QString& recFile, const QString& zipFile, const TPackageProgress& progress) {
    if (!QFileInfo(recFile).isFile())
        throw EQxError(QStringLiteral("文件%1不存在！").arg(QDir::toNativeSeparators(recFile)));
    PackSources(PackageSources(recFile), zipFile, progress);
}

void PackSources(const QList<TPackageSource>& sources, const QString& zipFile,
                 const TPackageProgress& progress) {
    const auto packFailure = [&zipFile](const QString& text) {
        return EQxError(QStringLiteral("打包失败（%1）：%2").arg(QDir::toNativeSeparators(zipFile), text));
    };
    TPackageOutput output(zipFile);
    TSourceReader reader(sources);
    std::vector<TEntrySource> entries(size_t(sources.size()));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archive = zip_source_function_create(&TPackageOutput::Callback, &output, &error);
    zip_t* za = archive ? zip_open_from_source(archive, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        if (archive)
            zip_source_free(archive);
        throw EQxError(
            QStringLiteral("不能创建电子报件包文件%1：%2").arg(QDir::toNativeSeparators(zipFile), text));
    }
    zip_error_fini(&error);
    // Whatever went wrong is told in our own words where we know them (the file that
    // could not be read, the disk that is full), else in libzip's.
    auto fail = [za, &reader, &output, &packFailure](const QString& what) {
        QString text = reader.Failure();
        if (text.isEmpty())
            text = output.Failure();
        if (text.isEmpty())
            text = what + ZipErrorText(za);
        zip_discard(za);
        throw packFailure(text);
    };

    TPackProgressState state;
    state.Progress = &progress;
    for (int i = 0; i < sources.size(); ++i) {
        const TPackageSource& source = sources.at(i);
        TEntrySource& entry = entries[size_t(i)];
        entry.Reader = &reader;
        entry.Index = i;
        entry.Size = source.Size;
        zip_error_init(&entry.Error);
#ifdef Q_OS_UNIX
        struct stat st;
        if (::stat(NativePath(source.Path).constData(), &st) == 0) {
            entry.Mtime = st.st_mtime;
            entry.HasMode = true;
            entry.Mode = zip_uint32_t(st.st_mode);
        }
#else
        entry.Mtime = time_t(QFileInfo(source.Path).lastModified().toSecsSinceEpoch());
#endif
        zip_source_t* src = zip_source_function(za, EntrySourceCallback, &entry);
        if (!src)
            fail(QDir::toNativeSeparators(source.Path) + QStringLiteral("："));
        const zip_int64_t index = AddSource(za, source.Name, src);
        if (index < 0) {
            zip_source_free(src);
            fail(source.Name + QStringLiteral("："));
        }
        const bool store = IsCompressedFormat(source.Name);
        if (zip_set_file_compression(za, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : 6) != 0)
            fail(source.Name + QStringLiteral("："));
        state.Starts.append(state.Total);
        state.Sizes.append(source.Size);
        state.Total += source.Size;
    }
    if (zip_set_archive_comment(za, kPackageComment, kPackageCommentLength) != 0)
        fail(QString());
    zip_register_progress_callback_with_state(za, 0.001, PackProgressCallback, nullptr, &state);
    if (progress)
        progress(0, state.Total);
    const bool closed = zip_close(za) == 0;
    for (TEntrySource& entry : entries)
        zip_error_fini(&entry.Error);
    if (!closed)
        fail(QString());
}
bool IsDataPackage(const QString& zipFile) {
    try {
        return TPackageReader(zipFile).HasPackageComment();
    } catch (const EQxError&) {
        return false;
    }
}

// ---- names ----

// libzip reads a NUL inside a stored name as a blank, so no name reaches this check
// cut short at a NUL; the check still refuses one given to it directly.
QString SafeEntryPath(const QString& name) {
    if (name.isEmpty())
        return QString();
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return QString(); // absolute, or a network share
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(':'))
            return QString(); // control characters; drive letters and alternate streams
    const bool dir = path.endsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return QString();
        parts.append(part);
    }
    if (parts.isEmpty())
        return QString();
    return parts.join(QLatin1Char('/')) + (dir ? QStringLiteral("/") : QString());
}

// ---- reading ----

struct TPackageReader::TState {
    zip_t* Za = nullptr;
    QString ZipFile;
    QString TargetDir;
};

TPackageReader::TPackageReader(const QString& zipFile) : F(std::make_unique<TState>()) {
    F->ZipFile = zipFile;
    int errorCode = 0;
    // The consistency check compares every local header with the central directory,
    // so an archive cut short or patched is refused here. It also refuses a name that
    // occurs twice; such a package is read without it, and the second entry of the
    // name is asked about like an existing file.
    F->Za = zip_open(NativePath(zipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!F->Za && errorCode == ZIP_ER_EXISTS)
        F->Za = zip_open(NativePath(zipFile).constData(), ZIP_RDONLY, &errorCode);
    if (!F->Za) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw EQxError(QStringLiteral("不能读取压缩包%1：%2").arg(QDir::toNativeSeparators(zipFile), text));
    }
}

TPackageReader::~TPackageReader() {
    if (F->Za)
        zip_discard(F->Za);
}

bool TPackageReader::HasPackageComment() const {
    int length = 0;
    const char* comment = zip_get_archive_comment(F->Za, &length, ZIP_FL_ENC_RAW);
    return comment && length == kPackageCommentLength &&
           std::memcmp(comment, kPackageComment, kPackageCommentLength) == 0;
}

int TPackageReader::EntryCount() const {
    return int(std::min<zip_int64_t>(zip_get_num_entries(F->Za, 0), INT_MAX));
}

QList<TPackageEntry>& TPackageReader::Plan(const QString& targetDir) {
    FEntries.clear();
    const QString root = QDir::cleanPath(QFileInfo(targetDir).absoluteFilePath());
    F->TargetDir = root;
    auto refuse = [](const QString& name, const QString& why) {
        throw EQxError(QStringLiteral("压缩包中的“%1”%2，解包已取消，没有写入任何文件。").arg(name, why));
    };
    const zip_int64_t count = zip_get_num_entries(F->Za, 0);
    qint64 total = 0;
    QHash<QString, int> planned; // target key -> entry position, files and folders of this package
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(F->Za, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0)
            throw EQxError(QStringLiteral("压缩包已损坏：%1").arg(ZipErrorText(F->Za)));
        const QString name = EntryName(F->Za, zip_uint64_t(i));
        const QString shown = name.isEmpty() ? QStringLiteral("#%1").arg(i + 1) : name;
        const QString path = SafeEntryPath(name);
        if (path.isEmpty())
            refuse(shown, QStringLiteral("不是包内的相对路径（绝对路径、盘符、“..”或控制字符）"));
        if (IsLinkEntry(F->Za, zip_uint64_t(i)))
            refuse(shown, QStringLiteral("是符号链接"));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            refuse(shown, QStringLiteral("已加密"));
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            refuse(shown, QStringLiteral("使用了不支持的压缩方法"));
        const bool isDir = path.endsWith(QLatin1Char('/'));
        const qint64 size =
            (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, INT64_MAX)) : 0;
        const qint64 packed =
            (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX)) : 0;
        if (isDir && size != 0)
            refuse(shown, QStringLiteral("是带有内容的文件夹"));
        if (size > FMaxSize || total > FMaxSize - size)
            throw EQxError(QStringLiteral("压缩包解开后超过%1（允许的上限），解包已取消，没有写入任何文件。")
                               .arg(SizeText(FMaxSize)));
        total += size;
        if (size > kRatioFloor && double(size) > kMaxRatio * double(std::max<qint64>(packed, 1)))
            refuse(shown,
                   QStringLiteral("的压缩比异常（%1 压缩为 %2 字节）").arg(SizeText(size)).arg(packed));

        TPackageEntry entry;
        entry.Index = int(i);
        entry.Name = isDir ? path.chopped(1) : path;
        entry.Target = root + QLatin1Char('/') + entry.Name;
        entry.Size = size;
        entry.IsDir = isDir;

        // Every folder on the way must be a real folder: one of this package's files,
        // an existing file or a link there would redirect what follows.
        const QStringList parts = entry.Name.split(QLatin1Char('/'));
        QString walk = root;
        for (int p = 0; p < parts.size(); ++p) {
            walk += QLatin1Char('/') + parts.at(p);
            const bool last = p == parts.size() - 1;
            const auto earlier = planned.constFind(TargetKey(walk));
            if (earlier != planned.constEnd()) {
                const bool earlierDir = FEntries.at(*earlier).IsDir;
                if (!last && !earlierDir)
                    refuse(shown, QStringLiteral("与包内的文件“%1”冲突").arg(FEntries.at(*earlier).Name));
                if (last && earlierDir != isDir)
                    refuse(shown, QStringLiteral("与包内的“%1”冲突（文件与文件夹同名）")
                                      .arg(FEntries.at(*earlier).Name));
                if (last && !isDir)
                    entry.Exists = true; // the same name once more: asked like an existing file
                continue;
            }
            const QFileInfo info(walk);
            if (info.isSymLink())
                refuse(shown, QStringLiteral("的目标位置“%1”是链接").arg(QDir::toNativeSeparators(walk)));
            if (!info.exists())
                continue;
            if ((!last || isDir) && !info.isDir())
                refuse(shown,
                       QStringLiteral("的目标位置“%1”已有同名文件").arg(QDir::toNativeSeparators(walk)));
            if (last && !isDir) {
                if (!info.isFile())
                    refuse(
                        shown,
                        QStringLiteral("的目标位置“%1”已有同名文件夹").arg(QDir::toNativeSeparators(walk)));
                entry.Exists = true;
            }
        }
        // Folders on the way that no entry names are known from here on as folders.
        walk = root;
        for (int p = 0; p + 1 < parts.size(); ++p) {
            walk += QLatin1Char('/') + parts.at(p);
            if (!planned.contains(TargetKey(walk))) {
                TPackageEntry folder;
                folder.Name = QStringList(parts.mid(0, p + 1)).join(QLatin1Char('/'));
                folder.Target = walk;
                folder.IsDir = true;
                folder.Extract = false; // bookkeeping only: made when a file inside is written
                planned.insert(TargetKey(walk), int(FEntries.size()));
                FEntries.append(folder);
            }
        }
        const auto same = planned.constFind(TargetKey(entry.Target));
        if (same != planned.constEnd() && isDir)
            continue; // a folder named twice
        planned.insert(TargetKey(entry.Target), int(FEntries.size()));
        FEntries.append(entry);
    }
    // Implied folders were only needed for the checks.
    FEntries.erase(
        std::remove_if(FEntries.begin(), FEntries.end(), [](const TPackageEntry& e) { return e.Index < 0; }),
        FEntries.end());
    return FEntries;
}

namespace {
// What one extraction run has put on disk, so that a failure takes it all away.
struct TExtractRun {
    QStringList CreatedDirs;               // in creation order
    QList<QPair<QString, QString>> Staged; // (staging file, target)
    bool Done = false;

    ~TExtractRun() {
        if (Done)
            return;
        for (const auto& s : Staged)
            QFile::remove(s.first);
        for (auto it = CreatedDirs.crbegin(); it != CreatedDirs.crend(); ++it)
            QDir().rmdir(*it);
    }

    void MakePath(const QString& dir) {
        QStringList missing;
        QString walk = dir;
        while (!walk.isEmpty() && !QFileInfo(walk).exists()) {
            missing.prepend(walk);
            const QString parent = QFileInfo(walk).path();
            if (parent == walk)
                break;
            walk = parent;
        }
        for (const QString& d : missing) {
            if (!QDir().mkdir(d))
                throw EQxError(QStringLiteral("不能建立文件夹%1").arg(QDir::toNativeSeparators(d)));
            CreatedDirs.append(d);
        }
    }
};
} // namespace

QStringList TPackageReader::Extract(const TPackageProgress& progress) {
    TExtractRun run;
    qint64 total = 0;
    // A later entry of the same name replaces an earlier one: only the last chosen is written.
    QHash<QString, int> last;
    for (int k = 0; k < FEntries.size(); ++k) {
        const TPackageEntry& e = FEntries.at(k);
        if (e.Extract && !e.IsDir)
            last.insert(TargetKey(e.Target), k);
    }
    for (int k = 0; k < FEntries.size(); ++k)
        if (FEntries.at(k).Extract && !FEntries.at(k).IsDir &&
            last.value(TargetKey(FEntries.at(k).Target)) == k)
            total += FEntries.at(k).Size;
    qint64 done = 0;
    if (progress)
        progress(0, total);

    QByteArray buffer(int(kChunk), Qt::Uninitialized);
    QStringList written;
    for (int k = 0; k < FEntries.size(); ++k) {
        const TPackageEntry& e = FEntries.at(k);
        if (!e.Extract)
            continue;
        if (e.IsDir) {
            run.MakePath(e.Target);
            continue;
        }
        if (last.value(TargetKey(e.Target)) != k)
            continue;
        const QString dir = QFileInfo(e.Target).path();
        run.MakePath(dir);
        const QString staging = StagingName(dir);
        QFile out(staging);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EQxError(QStringLiteral("不能写入文件%1：%2")
                               .arg(QDir::toNativeSeparators(e.Target), out.errorString()));
        run.Staged.append({staging, e.Target});

        zip_file_t* zf = zip_fopen_index(F->Za, zip_uint64_t(e.Index), 0);
        if (!zf)
            throw EQxError(
                QStringLiteral("压缩包已损坏，解包已取消：%1（%2）").arg(e.Name, ZipErrorText(F->Za)));
        qint64 got = 0;
        QString failure;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                failure = ZipErrorText(zip_file_get_error(zf));
                break;
            }
            if (n == 0)
                break;
            got += n;
            if (got > e.Size) {
                failure = QStringLiteral("内容比记录的大小长");
                break;
            }
            if (out.write(buffer.constData(), n) != n) {
                failure = out.errorString();
                break;
            }
            done += n;
            if (progress)
                progress(done, total);
        }
        zip_fclose(zf);
        if (failure.isEmpty() && got != e.Size)
            failure = QStringLiteral("内容比记录的大小短");
        if (!failure.isEmpty())
            throw EQxError(QStringLiteral("压缩包已损坏，解包已取消：%1（%2）").arg(e.Name, failure));
        if (!out.flush())
            throw EQxError(QStringLiteral("不能写入文件%1：%2")
                               .arg(QDir::toNativeSeparators(e.Target), out.errorString()));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(F->Za, zip_uint64_t(e.Index), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
            out.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
        out.close();
    }

    // Everything is complete: put the files in place. A rename over an existing file
    // swaps it at once, so each target is either the old file or the new one.
    for (const auto& s : run.Staged) {
        std::error_code ec;
        fs::rename(FsPath(s.first), FsPath(s.second), ec);
        if (ec)
            throw EQxError(
                QStringLiteral("不能写入文件%1：%2")
                    .arg(QDir::toNativeSeparators(s.second), QString::fromLocal8Bit(ec.message().c_str())));
        written.append(s.second);
    }
    run.Done = true;
    return written;
}

QStringList UnpackPackage(const QString& zipFile, const QString& targetDir,
                          const std::function<bool(const TPackageEntry&)>& overwrite,
                          const TPackageProgress& progress, qint64 maxUnpackSize) {
    TPackageReader reader(zipFile);
    reader.SetMaxUnpackSize(maxUnpackSize);
    for (TPackageEntry& entry : reader.Plan(targetDir))
        if (entry.Exists && !entry.IsDir)
            entry.Extract = overwrite && overwrite(entry);
    return reader.Extract(progress);
}
