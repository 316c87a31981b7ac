/*
 * Copies a file by way of a temporary one beside the target, and probes a folder by making a file
 * in it. When the copy or the rename fails, the temporary file is removed and the target stays as
 * it was.
 */
#include "utLocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <filesystem>

bool CopyFileAs(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        return false;
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return false;
    // Source and target are one file, perhaps through a link. A target that does not exist has an
    // empty canonical path and cannot match.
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
    // std::filesystem replaces an existing target in one step, which QFile::rename does not.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(tmp).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
    if (ec) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool FolderWritable(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The probe file is deleted when this object goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("qxprobe-XXXXXX")));
    return probe.open();
}
