#include "utFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Folders may arrive in the stored backslash form.
QString LocalDir(const QString& path) {
    return StoredToLocal(QDir::fromNativeSeparators(path));
}

fs::path ToPath(const QString& path) {
    return fs::path(QFile::encodeName(LocalDir(path)).toStdString());
}

// A name beside the target that nothing else uses.
fs::path TemporarySibling(const fs::path& target) {
    fs::path tmp = target;
    tmp += ".qxtmp-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    return tmp;
}

} // namespace

bool CopyFolder(const QString& source, const QString& target) {
    const fs::path src = ToPath(source);
    const fs::path dst = ToPath(target);
    std::error_code ec;
    if (!fs::is_directory(src, ec) || fs::exists(dst, ec))
        return false;
    if (dst.has_parent_path())
        fs::create_directories(dst.parent_path(), ec);
    const fs::path tmp = TemporarySibling(dst);
    fs::copy(src, tmp, fs::copy_options::recursive, ec);
    if (!ec)
        fs::rename(tmp, dst, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        return false;
    }
    return true;
}

bool CopyThenDeleteFolder(const QString& source, const QString& target) {
    const fs::path src = ToPath(source);
    const fs::path dst = ToPath(target);
    std::error_code ec;
    if (!fs::is_directory(src, ec))
        return false;
    if (fs::exists(dst, ec)) {
        // Merge into the existing folder: everything is copied before anything of the
        // source is deleted.
        if (!fs::is_directory(dst, ec))
            return false;
        fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    } else if (!CopyFolder(source, target)) {
        return false;
    }
    // The target is complete; what cannot be removed of the source stays behind
    // rather than being lost.
    fs::remove_all(src, ec);
    return true;
}

bool MoveFolder(const QString& source, const QString& target) {
    const fs::path src = ToPath(source);
    const fs::path dst = ToPath(target);
    std::error_code ec;
    if (!fs::is_directory(src, ec))
        return false;
    if (fs::equivalent(src, dst, ec))
        return true;
    if (!fs::exists(dst, ec)) {
        if (dst.has_parent_path())
            fs::create_directories(dst.parent_path(), ec);
        ec.clear();
        fs::rename(src, dst, ec);
        if (!ec)
            return true;
    }
    return CopyThenDeleteFolder(source, target);
}

bool DeleteFolder(const QString& path) {
    const fs::path p = ToPath(path);
    std::error_code ec;
    if (!fs::exists(p, ec))
        return false;
    fs::remove_all(p, ec);
    return !ec && !fs::exists(p, ec);
}

bool CopyFileAs(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        return false;
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return false;
    if (QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;
    const QString tmp =
        target + QStringLiteral(".qxtmp-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!QFile::copy(source, tmp)) {
        QFile::remove(tmp);
        return false;
    }
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    std::error_code ec;
    fs::rename(ToPath(tmp), ToPath(target), ec);
    if (ec) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool CopyIntoFolder(const QString& sourceDir, const QString& targetDir, const QString& fileName) {
    return CopyFileAs(QDir(LocalDir(sourceDir)).filePath(fileName),
                      QDir(LocalDir(targetDir)).filePath(fileName));
}

bool DeleteFileIn(const QString& dir, const QString& fileName) {
    const QString path = QDir(LocalDir(dir)).filePath(fileName);
    if (!QFileInfo::exists(path))
        return false;
    return QFile::remove(path);
}

QString StoredToLocal(const QString& stored) {
    QString s = stored;
    s.replace(u'\\', u'/');
    return s;
}

QString LocalToStored(const QString& local) {
    QString s = local;
    s.replace(u'/', u'\\');
    return s;
}
