/*
 * Copies, moves and deletes folders and files, makes file names from free text, and replaces a set
 * of files so that the change can be taken back. Paths may come with backslashes and are turned to
 * forward slashes before use. The folder functions report failure by returning false, and a new
 * folder copy is built under a temporary name beside its target. TFileReplacement works in steps
 * on its shared list FItems: Stage prepares new content beside each target, Install swaps it in
 * and keeps the old content, and then Finish drops the old content or Rollback restores it.
 * Install throws EQxError after rolling back.
 */
#include "utFileUtils.h"

#include "platform/qxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Folders may arrive in the stored backslash form.
QString LocalDir(const QString& path) {
    return StoredToLocal(QDir::fromNativeSeparators(path));
}

// The std::filesystem calls here take their paths through this function, so stored backslash paths
// work for them as for the Qt calls.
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

// Refuses an existing target. The copy grows under a temporary name and is renamed only when
// complete, so a failure halfway never leaves a partial folder under the target name.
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
        // Files of the same name are overwritten and files found only in the target stay. A
        // failure here can leave the target partly merged, but the source is still whole.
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
    // The same folder under two spellings counts as already moved; it must not reach the
    // copy-and-delete step below, which works on two separate folders.
    if (fs::equivalent(src, dst, ec))
        return true;
    if (!fs::exists(dst, ec)) {
        if (dst.has_parent_path())
            fs::create_directories(dst.parent_path(), ec);
        ec.clear();
        // A rename is the quick way but fails between file systems, for example; the copy below
        // then takes over. It also merges when the target already exists.
        fs::rename(src, dst, ec);
        if (!ec)
            return true;
    }
    return CopyThenDeleteFolder(source, target);
}

// False also means that there was nothing to delete; true means that the folder was there and is
// gone now.
bool DeleteFolder(const QString& path) {
    const fs::path p = ToPath(path);
    std::error_code ec;
    if (!fs::exists(p, ec))
        return false;
    fs::remove_all(p, ec);
    return !ec && !fs::exists(p, ec);
}

bool CopyIntoFolder(const QString& sourceDir, const QString& targetDir, const QString& fileName) {
    return CopyFileAs(QDir(LocalDir(sourceDir)).filePath(fileName),
                      QDir(LocalDir(targetDir)).filePath(fileName));
}

// A file that does not exist gives false, the same as one that cannot be removed.
bool DeleteFileIn(const QString& dir, const QString& fileName) {
    const QString path = QDir(LocalDir(dir)).filePath(fileName);
    if (!QFileInfo::exists(path))
        return false;
    return QFile::remove(path);
}

// Each forbidden or control character becomes one underscore, so "A/B: 1" gives "A_B_ 1". A
// negative maxLength means no limit. The fallback is returned as it is, without cleaning or
// shortening.
QString FileNameFromText(const QString& text, const QString& fallback, int maxLength) {
    QString name = text;
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    name = name.trimmed();
    // Cutting can leave a blank at the end, hence the second trim: "ab cd" cut to 3 is "ab " and
    // ends as "ab".
    if (maxLength >= 0)
        name = name.left(maxLength).trimmed();
    return name.isEmpty() ? fallback : name;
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

// ---- TFileReplacement --------------------------------------------------------------

namespace {

QString TemporaryName(const QString& target, const char* kind) {
    return target + QLatin1String(kind) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A second name for the file's content: a hard link, or a copy where links are not possible.
bool SecondName(const QString& source, const QString& target, bool link) {
    std::error_code ec;
    if (link) {
        fs::create_hard_link(ToPath(source), ToPath(target), ec);
        if (!ec)
            return true;
    }
    // A failed copy may leave something under the new name, which is removed. A good copy takes
    // over the source's permissions, so the owner's read and write rights are added for a
    // read-only source.
    if (!QFile::copy(source, target)) {
        QFile::remove(target);
        return false;
    }
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

} // namespace

// Whatever Finish has not confirmed is undone, so an exception after Install brings the old files
// back. Call Finish once the work that depends on the files has succeeded.
TFileReplacement::~TFileReplacement() {
    Rollback();
}

QStringList TFileReplacement::Targets() const {
    QStringList out;
    for (const TItem& item : FItems)
        out << item.Target;
    return out;
}

// Creates the target's folder if needed and puts the new content beside the target, which stays
// unchanged until Install. Returns the temporary path, or an empty string on failure with nothing
// added to the list. With link set, the returned file may share its content with source, so do not
// write into it.
QString TFileReplacement::Stage(const QString& source, const QString& target, bool link) {
    const QString localTarget = LocalDir(target);
    if (!QFileInfo(source).isFile() || !QDir().mkpath(QFileInfo(localTarget).absolutePath()))
        return QString();
    TItem item;
    item.Target = localTarget;
    item.Staged = TemporaryName(localTarget, ".qxtmp-");
    if (!SecondName(source, item.Staged, link))
        return QString();
    FItems << item;
    return item.Staged;
}

void TFileReplacement::Install() {
    for (int i = 0; i < FItems.size(); ++i) {
        TItem& item = FItems[i];
        // Items from an earlier call are skipped, so more files can be staged and installed later;
        // a failure then still rolls back the earlier ones too.
        if (item.Installed)
            continue;
        // Copied out before any Rollback, which empties FItems and leaves the reference item
        // invalid; the error messages need this text afterwards.
        const QString target = QDir::toNativeSeparators(item.Target);
        // The old content gets a second name before the swap, and the target itself stays in place
        // until the rename replaces it. If a target is staged twice, the second backup holds the
        // first new content.
        if (QFileInfo::exists(item.Target)) {
            item.Backup = TemporaryName(item.Target, ".qxold-");
            if (!SecondName(item.Target, item.Backup, true)) {
                item.Backup.clear();
                Rollback();
                throw EQxError(QStringLiteral("无法保留文件 %1 的原有内容").arg(target));
            }
        }
        std::error_code ec;
        fs::rename(ToPath(item.Staged), ToPath(item.Target), ec);
        if (ec) {
            Rollback();
            throw EQxError(QStringLiteral("无法写入文件 %1：%2")
                               .arg(target, QString::fromLocal8Bit(ec.message().c_str())));
        }
        item.Installed = true;
    }
}

void TFileReplacement::Rollback() {
    // Last installed first, so that a target staged twice ends with its first content.
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        TItem& item = FItems[i];
        std::error_code ec;
        // An installed item without a backup had no earlier file, so undoing it means removing the
        // target. An item not yet installed has left its target alone, and only its temporary
        // files go.
        if (item.Installed) {
            if (!item.Backup.isEmpty())
                fs::rename(ToPath(item.Backup), ToPath(item.Target), ec);
            else
                fs::remove(ToPath(item.Target), ec);
        } else {
            fs::remove(ToPath(item.Staged), ec);
            if (!item.Backup.isEmpty())
                fs::remove(ToPath(item.Backup), ec);
        }
    }
    // With the list empty, a second Rollback or the destructor has nothing left to do.
    FItems.clear();
}

// Makes the installed files final by deleting their backups, after which Rollback can no longer
// restore them. Items staged but never installed are discarded.
void TFileReplacement::Finish() {
    for (const TItem& item : std::as_const(FItems)) {
        std::error_code ec;
        if (!item.Backup.isEmpty())
            fs::remove(ToPath(item.Backup), ec);
        if (!item.Installed)
            fs::remove(ToPath(item.Staged), ec);
    }
    FItems.clear();
}
