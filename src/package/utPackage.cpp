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
#include <cmath>
#include <cstring>
#include <filesystem>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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
struct TPackProgressState {
    const TPackageProgress* Progress = nullptr;
    QList<QString> Paths;
    QList<qint64> Starts; // bytes before each entry
    QList<qint64> Sizes;
    qint64 Total = 0;
    qsizetype ReadAhead = 0; // entries whose reading the disk was told about
};

// How far ahead of the entry being written the disk is asked to read.
constexpr qint64 kReadAheadBytes = qint64(64) << 20;

// libzip reads an entry in small pieces, computes its checksum and writes it before it
// reads on, so with the pages not yet cached the disk would wait for the processor and
// the other way round. Telling the kernel which files come next lets it read them in
// the background (a cold pack of 200 MB went from 0.85 s to 0.77 s, median of ten); the
// advice costs nothing where the files are cached already.
void ReadAheadUpTo(TPackProgressState& state, qint64 limit) {
#if defined(Q_OS_UNIX) && defined(POSIX_FADV_WILLNEED)
    while (state.ReadAhead < state.Paths.size() && state.Starts.at(state.ReadAhead) < limit) {
        const int fd = ::open(NativePath(state.Paths.at(state.ReadAhead)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
            ::close(fd);
        }
        ++state.ReadAhead;
    }
#else
    Q_UNUSED(state);
    Q_UNUSED(limit);
#endif
}

// libzip gives every entry an equal share of the range and moves through it as the
// entry's data is written; turned back into bytes, the bar moves with the work.
void PackProgressCallback(zip_t*, double progress, void* ud) {
    auto* state = static_cast<TPackProgressState*>(ud);
    const qsizetype n = state->Sizes.size();
    if (n == 0)
        return;
    const double scaled = std::clamp(progress, 0.0, 1.0) * double(n);
    const qsizetype j = std::min<qsizetype>(n - 1, qsizetype(std::floor(scaled)));
    const double within = std::clamp(scaled - double(j), 0.0, 1.0);
    const qint64 done =
        progress >= 1.0 ? state->Total : state->Starts.at(j) + qint64(within * double(state->Sizes.at(j)));
    ReadAheadUpTo(*state, state->Starts.at(j) + state->Sizes.at(j) + kReadAheadBytes);
    if (state->Progress && *state->Progress)
        (*state->Progress)(done, state->Total);
}
} // namespace

void PackPackage(const QString& recFile, const QString& zipFile, const TPackageProgress& progress) {
    if (!QFileInfo(recFile).isFile())
        throw EQxError(QStringLiteral("文件%1不存在！").arg(QDir::toNativeSeparators(recFile)));
    const QList<TPackageSource> sources = PackageSources(recFile);

    int errorCode = 0;
    // Truncate: whatever zipFile holds is replaced, and only when the new archive is
    // complete (libzip writes a temporary file beside it and renames it at the end).
    zip_t* za = zip_open(NativePath(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw EQxError(
            QStringLiteral("不能创建电子报件包文件%1：%2").arg(QDir::toNativeSeparators(zipFile), text));
    }
    auto fail = [za, &zipFile](const QString& what) {
        const QString text = what + ZipErrorText(za);
        zip_discard(za);
        throw EQxError(QStringLiteral("打包失败（%1）：%2").arg(QDir::toNativeSeparators(zipFile), text));
    };

    TPackProgressState state;
    state.Progress = &progress;
    for (const TPackageSource& source : sources) {
        zip_source_t* src = zip_source_file(za, NativePath(source.Path).constData(), 0, -1);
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
        state.Paths.append(source.Path);
        state.Starts.append(state.Total);
        state.Sizes.append(source.Size);
        state.Total += source.Size;
    }
    if (zip_set_archive_comment(za, kPackageComment, kPackageCommentLength) != 0)
        fail(QString());
    zip_register_progress_callback_with_state(za, 0.001, PackProgressCallback, nullptr, &state);
    ReadAheadUpTo(state, kReadAheadBytes);
    if (progress)
        progress(0, state.Total);
    if (zip_close(za) != 0)
        fail(QString()); // a file that went away or could not be read is named in libzip's text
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

// ---- the packing command ----

namespace {
std::function<void()>& PackCommand() {
    static std::function<void()> command;
    return command;
}
} // namespace

void SetPackCommand(std::function<void()> command) {
    PackCommand() = std::move(command);
}

bool RunPackCommand() {
    if (!PackCommand())
        return false;
    PackCommand()();
    return true;
}
