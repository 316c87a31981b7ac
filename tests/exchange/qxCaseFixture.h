#pragma once

// Cases and packages for the exchange tests: a report-data file of a demo business
// built the way the program builds one, filled through a connection of its own, with
// page files in its document folder; and data packages made with libzip, laid out as
// the packing command lays them out (the file at the root, the folder under its name,
// the package mark as the archive comment) or deliberately not.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "shell/utRecFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <zip.h>

// Builds an empty case of the business at path (the configuration must be connected).
inline void MakeCase(int bizID, const QString& alias, const QString& path) {
    BuildRecFile(bizID, alias, path);
    TDataMain::Instance()->CloseRec();
    QDir().mkpath(DocFolderOf(path));
}

// Runs statements on the file through a connection of its own.
inline bool ExecOn(const QString& file, const QStringList& statements) {
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (ok && !q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                ok = false;
            }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A document of the case with page files in its folder.
inline bool AddDocument(const QString& file, int impDocNum, int impDocID, const QString& name, int pages) {
    QStringList statements{
        QStringLiteral("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, ImpDocPages) "
                       "values (1, %1, %2, '%3', %4)")
            .arg(impDocNum)
            .arg(impDocID)
            .arg(name)
            .arg(pages)};
    const QString folder = QFileInfo(DocFolderOf(file)).fileName();
    for (int p = 1; p <= pages; ++p) {
        const QString pageName = QStringLiteral("R1_%1_%2_页%2.jpg").arg(impDocNum).arg(p);
        QFile f(DocFolderOf(file) + QLatin1Char('/') + pageName);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(2000 + p, char('A' + p))) < 0)
            return false;
        statements << QStringLiteral(
                          "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc) "
                          "values (1, %1, %2, '%3\\%4')")
                          .arg(impDocNum)
                          .arg(p)
                          .arg(folder, pageName);
    }
    return ExecOn(file, statements);
}

// Fills a case of business 1 so that its plug-in passes it.
inline bool CompleteConstructionCase(const QString& file) {
    return ExecOn(file, {QStringLiteral("insert into tbJsydXmxx (RecID, XMMC, YDDW, XMWZ) values "
                                        "(1, '城西安置房项目', '杭州市城西建设公司', '西湖区三墩镇')"),
                         QStringLiteral("insert into tbJsydYdqk (RecID, JSYDMJ) values (1, 3.25)"),
                         QStringLiteral("insert into TBJSYDYDQKD10201 (RecID, DetailNum1, DKBH, DKMJ) values "
                                        "(1, 1, 'DK-01', 3.25)")}) &&
           AddDocument(file, 1, 1001, QStringLiteral("建设用地申请表"), 2) &&
           AddDocument(file, 2, 1002, QStringLiteral("建设项目批准文件"), 1) &&
           AddDocument(file, 3, 1004, QStringLiteral("勘测定界图"), 1);
}

struct TZipEntry {
    QString Name; // as stored
    QByteArray Bytes;
};

// Writes a zip archive with the entries and the archive comment (none when empty).
inline bool WriteZip(const QString& zipPath, const QList<TZipEntry>& entries, const QByteArray& comment) {
    QFile::remove(zipPath);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return false;
    for (const TZipEntry& e : entries) {
        // The bytes stay in the entries until the archive is closed below.
        zip_source_t* source =
            zip_source_buffer(archive, e.Bytes.constData(), zip_uint64_t(e.Bytes.size()), 0);
        if (!source || zip_file_add(archive, e.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (!comment.isEmpty() &&
        zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(comment.size())) < 0) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// The package of a case as the packing command makes it.
inline bool MakePackage(const QString& recFile, const QString& zipPath,
                        const QByteArray& comment = QByteArrayLiteral("ZelkoReportData")) {
    QList<TZipEntry> entries;
    QFile mdb(recFile);
    if (!mdb.open(QIODevice::ReadOnly))
        return false;
    entries << TZipEntry{QFileInfo(recFile).fileName(), mdb.readAll()};
    const QString folder = DocFolderOf(recFile);
    const QString base = QFileInfo(folder).fileName();
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        entries << TZipEntry{base + QLatin1Char('/') + QDir(folder).relativeFilePath(path), f.readAll()};
    }
    return WriteZip(zipPath, entries, comment);
}
