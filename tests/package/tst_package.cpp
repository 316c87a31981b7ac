/*
 * Runs the packing and unpacking of a case file and its folder of pages on real files in a
 * temporary directory. Packing either lists its sources first and packs them in a second step or
 * does both in one call; unpacking plans an archive before it extracts it. Unusual archives are
 * made directly with libzip, and what libzip will not produce is patched into the bytes
 * afterwards. Each test starts with a run folder and an empty target, so whole folder trees can be
 * compared. A failed run has to throw EQxError and leave the target and an older package as they
 * were.
 */
#include "package/utPackage.h"
#include "platform/qxError.h"
#include "platform/utGbk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// Missing folders on the way are created, so tests can name deep paths at once. The file is closed
// on return, so its content is complete for the next reader.
void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// A file that cannot be opened gives a marker text, so that in a comparison it differs from an
// empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file and folder below dir, relative, sorted; with the content's hash for files.
QStringList Tree(const QString& dir) {
    QStringList list;
    // Hidden and system entries are included so that leftover temporary files and dangling links
    // show up in a comparison. Links to folders are listed but not entered.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(dir).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            list << rel + QLatin1Char('/');
        else
            list << rel + QLatin1Char(' ') +
                        QCryptographicHash::hash(ReadFile(it.filePath()), QCryptographicHash::Md5).toHex();
    }
    // The iterator promises no order, so without sorting two equal trees could compare as
    // different.
    list.sort();
    return list;
}

// One entry of an archive made by the tests, its name as raw bytes.
struct TSpec {
    // Bytes and not a QString, because some tests need names in a certain encoding or with
    // separators that a normal tool would not write.
    QByteArray Name;
    QByteArray Data;
    // File is the default, so a plain entry needs just a name and data. For a link the data holds
    // the path it points to.
    enum { File, Dir, Link } Kind = File;
};

// An archive as another tool (or an attacker) makes it: names as given, no checks.
void MakeZip(const QString& path, const QList<TSpec>& entries, const QByteArray& comment = kPackageComment) {
    int error = 0;
    // Truncating drops an archive that is already at this path; some tests build several archives
    // in the same place.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(za);
    for (const TSpec& e : entries) {
        if (e.Kind == TSpec::Dir) {
            QVERIFY(zip_dir_add(za, e.Name.constData(), ZIP_FL_ENC_CP437) >= 0);
            continue;
        }
        // libzip does not copy the buffer and reads it only in zip_close. The entries therefore
        // have to live until the end of the function, which the caller's list does.
        zip_source_t* src = zip_source_buffer(za, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index =
            zip_file_add(za, e.Name.constData(), src, ZIP_FL_ENC_CP437 | ZIP_FL_OVERWRITE);
        // Once an entry is added, the archive owns its source. Only after a failed call does the
        // source still belong to this function.
        if (index < 0) {
            // libzip keeps one entry per name; a second one of the same name is patched in below.
            zip_source_free(src);
            QFAIL("entry not added");
        }
        // The upper 16 bits of the attributes hold the Unix mode: 0120000 marks a symbolic link
        // and 0777 is its permissions.
        if (e.Kind == TSpec::Link)
            QVERIFY(zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                     zip_uint32_t(0120777) << 16) == 0);
    }
    // A null array leaves the archive without a comment, which one of the recognition rows needs.
    if (!comment.isNull())
        QVERIFY(zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size())) == 0);
    // The archive is written only now. If that fails, the handle stays valid and can still be
    // asked for the error text.
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

// Replaces every occurrence of a marker (in local headers and the central directory).
void Patch(const QString& path, const QByteArray& from, const QByteArray& to) {
    QByteArray bytes = ReadFile(path);
    // A zip file stores the positions of its parts, so a replacement of another length would shift
    // everything behind it.
    QVERIFY(from.size() == to.size());
    QVERIFY(bytes.contains(from));
    // All occurrences are changed, so the marker must not appear in the data of an entry as well.
    bytes.replace(from, to);
    WriteFile(path, bytes);
}

// Sets the uncompressed size of the only entry in both of its headers.
void PatchSize(const QString& path, quint32 size) {
    QByteArray bytes = ReadFile(path);
    // The search finds the first header of each sort, which is why the archive may hold one entry
    // only.
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(local >= 0 && central > local);
    for (int i = 0; i < 4; ++i) {
        // The uncompressed size is stored at byte 22 of a local header and byte 24 of a central
        // one, lowest byte first: 1000 becomes E8 03 00 00. The compressed size is left alone, so
        // the data can still be found.
        bytes[local + 22 + i] = char((size >> (8 * i)) & 0xFF);
        bytes[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
    }
    WriteFile(path, bytes);
}

QStringList RawNames(const QString& zipFile) {
    QStringList names;
    zip_t* za = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, nullptr);
    if (!za)
        return names;
    // Names are taken as the bytes in the archive, without any decoding, and shown in hex so that
    // a failed comparison can be read.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromLatin1(QByteArray(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW)).toHex());
    // Closes the archive without writing anything back.
    zip_discard(za);
    return names;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void roundTripIsByteIdentical();
    void emptyOrMissingFolderPacksTheFileAlone();
    void namesAreStoredInTheFilingCodePage();
    void recognisedOnlyByTheExactComment_data();
    void recognisedOnlyByTheExactComment();
    void packingFailureKeepsTheOldPackage();
    void aPageThatCannotBeReadFailsThePackage_data();
    void aPageThatCannotBeReadFailsThePackage();
    void pagesOfEverySizeRoundTrip();
    void packingAgainReplacesThePackage();
    void progressReachesTheTotal();
    void safeEntryPaths_data();
    void safeEntryPaths();
    void hostileArchivesWriteNothing_data();
    void hostileArchivesWriteNothing();
    void bombsAreRefusedBeforeWriting();
    void damagedArchivesLeaveNothingBehind_data();
    void damagedArchivesLeaveNothingBehind();
    void existingFilesAreAskedAndNoSkipsOnlyThem();
    void aLaterEntryOfTheSameNameIsAsked();
    void linksInTheTargetFolderAreNotFollowed();
    void aNulCannotCutANameShort();
    void fileAndFolderOfOneNameAreRefused();

private:
    // One folder for the whole run, removed with everything in it when the test object goes.
    QTemporaryDir FTmp;
    QString FWork;  // target folder of unpacking, inside FOuter
    QString FOuter; // must stay untouched by every hostile archive
    // Lies beside the target and not in it, so the archive does not appear in the target's tree.
    QString FZip;
};

void TestPackage::init() {
    // Qt calls init before every test function and every data row, so each of them gets a new
    // number and never sees files of an earlier one.
    static int n = 0;
    FOuter = FTmp.filePath(QStringLiteral("run%1").arg(++n));
    FWork = FOuter + QStringLiteral("/target");
    QDir().mkpath(FWork);
    FZip = FOuter + QStringLiteral("/in.zip");
}

void TestPackage::roundTripIsByteIdentical() {
    const QString src = FOuter + QStringLiteral("/src");
    QByteArray big(3 << 20, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((unsigned(i) * 7919u) >> 5);
    // The explicit length of 16 keeps the closing NUL of the header, which a plain literal would
    // lose.
    WriteFile(src + QStringLiteral("/案卷A.mdb"), QByteArray("SQLite format 3\0", 16) + big);
    WriteFile(src + QStringLiteral("/案卷A/R1_1_1_封面.jpg"), big.left(200000));
    WriteFile(src + QStringLiteral("/案卷A/子目录/R1_2_1_a.txt"), "text\r\n");
    WriteFile(src + QStringLiteral("/案卷A/empty.bin"), QByteArray());
    // Lies next to the case file, but not in the folder of the same name, and so must not get into
    // the package.
    WriteFile(src + QStringLiteral("/other.txt"), "not part of the case");
    const QString zipFile = src + QStringLiteral("/案卷A.zip");
    PackPackage(src + QStringLiteral("/案卷A.mdb"), zipFile);
    QVERIFY(IsDataPackage(zipFile));

    // Plan comes first and gives the entries with their names; Extract then writes what was
    // planned and returns the full paths.
    TPackageReader reader(zipFile);
    QStringList names;
    for (const TPackageEntry& e : reader.Plan(FWork))
        names << e.Name;
    // The case file at the root first, then the folder's files under the folder's name.
    QCOMPARE(names,
             (QStringList{QStringLiteral("案卷A.mdb"), QStringLiteral("案卷A/R1_1_1_封面.jpg"),
                          QStringLiteral("案卷A/empty.bin"), QStringLiteral("案卷A/子目录/R1_2_1_a.txt")}));
    const QStringList written = reader.Extract();
    QCOMPARE(written.size(), 4);
    QCOMPARE(written.first(), FWork + QStringLiteral("/案卷A.mdb"));

    // What should arrive is the source tree without the unrelated file and the package itself,
    // which was written into the same folder.
    QStringList expected = Tree(src);
    expected.removeIf([](const QString& s) {
        return s.startsWith(QLatin1String("other")) || s.contains(QLatin1String(".zip"));
    });
    // Names, folders and content are covered by the trees. The times that follow are halved before
    // comparing, because the time field of a zip entry counts in steps of two seconds.
    QCOMPARE(Tree(FWork), expected);
    // Modification times come along.
    QCOMPARE(
        QFileInfo(FWork + QStringLiteral("/案卷A/子目录/R1_2_1_a.txt")).lastModified().toSecsSinceEpoch() / 2,
        QFileInfo(src + QStringLiteral("/案卷A/子目录/R1_2_1_a.txt")).lastModified().toSecsSinceEpoch() / 2);
}

void TestPackage::emptyOrMissingFolderPacksTheFileAlone() {
    WriteFile(FOuter + QStringLiteral("/A.mdb"), "db");
    PackPackage(FOuter + QStringLiteral("/A.mdb"), FOuter + QStringLiteral("/A.zip"));
    QCOMPARE(RawNames(FOuter + QStringLiteral("/A.zip")),
             QStringList{QString::fromLatin1(QByteArray("A.mdb").toHex())});
    // The second run has an empty folder instead of none. The single entry checked below shows
    // that the folder leaves no entry of its own.
    QDir().mkpath(FOuter + QStringLiteral("/A"));
    PackPackage(FOuter + QStringLiteral("/A.mdb"), FOuter + QStringLiteral("/A.zip"));
    QCOMPARE(RawNames(FOuter + QStringLiteral("/A.zip")).size(), 1);
    QVERIFY(IsDataPackage(FOuter + QStringLiteral("/A.zip")));
}

void TestPackage::namesAreStoredInTheFilingCodePage() {
    // The filing tools read names in GBK; a name GBK cannot hold goes as marked UTF-8.
    WriteFile(FOuter + QStringLiteral("/土地.mdb"), "db");
    WriteFile(FOuter + QStringLiteral("/土地/😀.txt"), "x");
    PackPackage(FOuter + QStringLiteral("/土地.mdb"), FZip);
    const QStringList names = RawNames(FZip);
    QCOMPARE(names.at(0), QString::fromLatin1(Gbk::Encode(QStringLiteral("土地.mdb")).toHex()));
    // The encoding is chosen for the whole path. The folder's name alone would fit GBK, but the
    // picture sign in the file name sends all of it to UTF-8.
    QCOMPARE(names.at(1), QString::fromLatin1(QStringLiteral("土地/😀.txt").toUtf8().toHex()));
    // And read back as written.
    TPackageReader reader(FZip);
    QCOMPARE(reader.Plan(FWork).at(1).Name, QStringLiteral("土地/😀.txt"));
}

void TestPackage::recognisedOnlyByTheExactComment_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exact") << QByteArray(kPackageComment) << true;
    QTest::newRow("no comment") << QByteArray() << false;
    QTest::newRow("other letter case") << QByteArray("zelkoreportdata") << false;
    QTest::newRow("upper case") << QByteArray("ZELKOREPORTDATA") << false;
    // A blank at the end is enough for a refusal, so the comment is compared without trimming.
    QTest::newRow("longer") << QByteArray("ZelkoReportData ") << false;
    QTest::newRow("shorter") << QByteArray("ZelkoReportDat") << false;
}

void TestPackage::recognisedOnlyByTheExactComment() {
    QFETCH(QByteArray, comment);
    QFETCH(bool, valid);
    MakeZip(FZip, {{"A.mdb", "db"}, {"A/p.jpg", "jpg"}}, comment);
    QCOMPARE(IsDataPackage(FZip), valid);
}

void TestPackage::packingFailureKeepsTheOldPackage() {
    WriteFile(FOuter + QStringLiteral("/A.mdb"), "db");
    WriteFile(FOuter + QStringLiteral("/A/1.jpg"), QByteArray(100000, 'a'));
    const QString zipFile = FOuter + QStringLiteral("/A.zip");
    // The old package is plain text and not even a zip, so any touch of it would show in the byte
    // comparison.
    WriteFile(zipFile, "the old package");
    // A page goes away between listing the folder and packing it (another program
    // deleted it).
    const QList<TPackageSource> sources = PackageSources(FOuter + QStringLiteral("/A.mdb"));
    QVERIFY(QFile::remove(FOuter + QStringLiteral("/A/1.jpg")));
    try {
        PackSources(sources, zipFile);
        QFAIL("no error");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("1.jpg")), qPrintable(e.Message()));
    }
    QCOMPARE(ReadFile(zipFile), QByteArray("the old package"));
    // Hidden files are listed too, so a temporary file left by the failed run would make the lists
    // differ.
    QCOMPARE(QDir(FOuter).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("A.mdb"), QStringLiteral("A.zip")}));
    // A folder that does not exist is a clear error too.
    try {
        PackPackage(FOuter + QStringLiteral("/A.mdb"), FOuter + QStringLiteral("/nowhere/A.zip"));
        QFAIL("no error");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("nowhere")), qPrintable(e.Message()));
    }
}

void TestPackage::aPageThatCannotBeReadFailsThePackage_data() {
    // How the second page differs from what was listed; the page is several of the
    // reading thread's blocks long, so the fault comes after part of it was handed on.
    QTest::addColumn<QString>("fault");
    QTest::newRow("shorter than listed") << QStringLiteral("shorter");
    QTest::newRow("longer than listed") << QStringLiteral("longer");
    QTest::newRow("a folder now") << QStringLiteral("folder");
#ifdef Q_OS_LINUX
    // Reading this file fails at once with an input/output error, as a bad disk sector does.
    QTest::newRow("read error") << QStringLiteral("/proc/self/mem");
#endif
}

void TestPackage::aPageThatCannotBeReadFailsThePackage() {
    QFETCH(QString, fault);
    WriteFile(FOuter + QStringLiteral("/A.mdb"), QByteArray(300000, 'm'));
    WriteFile(FOuter + QStringLiteral("/A/1.jpg"), QByteArray(700000, 'a'));
    WriteFile(FOuter + QStringLiteral("/A/2.jpg"), QByteArray(3 << 20, 'b'));
    WriteFile(FOuter + QStringLiteral("/A/3.jpg"), QByteArray(500000, 'c'));
    const QString zipFile = FOuter + QStringLiteral("/A.zip");
    WriteFile(zipFile, "the old package");
    QList<TPackageSource> sources = PackageSources(FOuter + QStringLiteral("/A.mdb"));
    QCOMPARE(sources.size(), 4);
    // The case file leads the list and the pages follow by name, so index 2 is 2.jpg with its 3
    // MB.
    TPackageSource& page = sources[2];
    // For the first two faults the listed size is changed and the file stays as it is: 1000 more
    // in the list make the file shorter than listed. A text that is none of the three names is
    // itself the path to read.
    if (fault == QLatin1String("shorter"))
        page.Size += 1000;
    else if (fault == QLatin1String("longer"))
        page.Size -= 1000;
    else if (fault == QLatin1String("folder"))
        page.Path = FOuter + QStringLiteral("/A");
    else
        page.Path = fault;
    // A.mdb and 1.jpg come before the faulty page and have 300000 + 700000 bytes together, hence
    // the 1000000 that the last report must have reached.
    QList<qint64> seen;
    try {
        PackSources(sources, zipFile, [&](qint64 done, qint64) { seen << done; });
        QFAIL("a page that could not be read was packed");
    } catch (const EQxError& e) {
        // The message has to name the page that failed, in the way the platform writes paths.
        QVERIFY2(e.Message().contains(QDir::toNativeSeparators(page.Path)), qPrintable(e.Message()));
    }
    // The entries before it were packed when it failed; nothing of the run is left.
    QVERIFY(!seen.isEmpty() && seen.last() >= 1000000);
    QCOMPARE(ReadFile(zipFile), QByteArray("the old package"));
    QCOMPARE(QDir(FOuter).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("A.mdb"), QStringLiteral("A.zip")}));
}

void TestPackage::pagesOfEverySizeRoundTrip() {
    // Sizes about the reading thread's block (256 KB) and the writing thread's (1 MB),
    // and a page larger than all the blocks in flight together, whose header is written
    // again long after its first bytes went out.
    const QList<qint64> sizes{
        0,       1,       (256 << 10) - 1, 256 << 10, (256 << 10) + 1, (1 << 20) - 30, 1 << 20, (1 << 20) + 7,
        3 << 20, 21 << 20};
    // The longest page takes 21 MB starting at byte 9000, so 22 MB are enough for every slice. The
    // loop below fills each byte, so the buffer needs no first value.
    QByteArray noise(22 << 20, Qt::Uninitialized);
    // A fixed start gives the same bytes in every run. It must not be zero, since the shifts and
    // exclusive ors below would then produce zeros for ever.
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    const QString src = FOuter + QStringLiteral("/src");
    WriteFile(src + QStringLiteral("/A.mdb"), noise.mid(5, 2 << 20));
    // Each page starts 1000 bytes further into the noise, so pages mixed up with each other would
    // have other hashes. Two digits in the name keep the order of names equal to that of the
    // sizes.
    for (int i = 0; i < sizes.size(); ++i)
        WriteFile(src + QStringLiteral("/A/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                  noise.mid(i * 1000, sizes.at(i)));
    // An unusual mode, so that the check at the end cannot pass with a default one.
    QFile::setPermissions(src + QStringLiteral("/A/p03.jpg"), QFile::ReadOwner);
    PackPackage(src + QStringLiteral("/A.mdb"), FZip);
    QVERIFY(IsDataPackage(FZip));
    // The target is empty and no file is there to ask about, so the answer no does not hold
    // anything back.
    UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return false; });
    QStringList expected = Tree(src);
    QCOMPARE(Tree(FWork), expected);
    // Pages are stored as they are, and each entry keeps its file's Unix mode.
    zip_t* za = zip_open(QFile::encodeName(FZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
    // The archive is opened with a consistency check, so a handle also means that the local
    // headers and the central directory agree.
    QVERIFY(za);
    const zip_int64_t index = zip_name_locate(za, "A/p03.jpg", 0);
    zip_stat_t st;
    QVERIFY(zip_stat_index(za, zip_uint64_t(index), 0, &st) == 0);
    QCOMPARE(int(st.comp_method), int(ZIP_CM_STORE));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    QVERIFY(zip_file_get_external_attributes(za, zip_uint64_t(index), 0, &opsys, &attributes) == 0);
    QCOMPARE(int(opsys), int(ZIP_OPSYS_UNIX));
    // 0100000 stands for a regular file and 0400 for reading by the owner, the only permission
    // p03.jpg was given.
    QCOMPARE(attributes >> 16, zip_uint32_t(0100400));
    zip_discard(za);
}

void TestPackage::packingAgainReplacesThePackage() {
    WriteFile(FOuter + QStringLiteral("/A.mdb"), "first");
    const QString zipFile = FOuter + QStringLiteral("/A.zip");
    PackPackage(FOuter + QStringLiteral("/A.mdb"), zipFile);
    // Reading is allowed to the group but not to others. Both halves are checked later, so a
    // package made with ordinary default permissions would be noticed.
    QFile::setPermissions(zipFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteFile(FOuter + QStringLiteral("/A.mdb"), "second");
    PackPackage(FOuter + QStringLiteral("/A.mdb"), zipFile);
    UnpackPackage(zipFile, FWork, [](const TPackageEntry&) { return false; });
    QCOMPARE(ReadFile(FWork + QStringLiteral("/A.mdb")), QByteArray("second"));
    // The permissions given to the old package stay.
    QVERIFY(QFile::permissions(zipFile).testFlag(QFile::ReadGroup));
    QVERIFY(!QFile::permissions(zipFile).testFlag(QFile::ReadOther));
    // Neither the old package nor a temporary file is left beside it.
    QCOMPARE(QDir(FOuter).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("A.mdb"), QStringLiteral("A.zip")}));
}

void TestPackage::progressReachesTheTotal() {
    WriteFile(FOuter + QStringLiteral("/A.mdb"), QByteArray(300000, 'm'));
    for (int i = 0; i < 5; ++i)
        WriteFile(FOuter + QStringLiteral("/A/%1.jpg").arg(i), QByteArray(200000, char('a' + i)));
    QList<qint64> seen;
    qint64 total = 0;
    PackPackage(FOuter + QStringLiteral("/A.mdb"), FZip, [&](qint64 done, qint64 t) {
        seen << done;
        total = t;
    });
    // One file of 300000 bytes and five of 200000 make 1300000; the total covers the pages as well
    // as the case file.
    QCOMPARE(total, qint64(1300000));
    QVERIFY(seen.size() > 3);
    QCOMPARE(seen.last(), total);
    // Progress may stand still between two calls but must not go back.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));

    // The list is used again for unpacking; without clearing, its last value would still be the
    // one from packing.
    seen.clear();
    TPackageReader reader(FZip);
    reader.Plan(FWork);
    reader.Extract([&](qint64 done, qint64 t) {
        seen << done;
        total = t;
    });
    QCOMPARE(total, qint64(1300000));
    QCOMPARE(seen.last(), total);
}

void TestPackage::safeEntryPaths_data() {
    // An empty path means that the name is refused. QCOMPARE treats a null and an empty QString as
    // equal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("file") << "A.mdb"
                          << "A.mdb";
    QTest::newRow("backslashes") << "A\\sub\\p.jpg"
                                 << "A/sub/p.jpg";
    QTest::newRow("dot and empty parts") << "./A//p.jpg"
                                         << "A/p.jpg";
    // The slash at the end stays, as it is what tells a folder from a file.
    QTest::newRow("folder") << "A/sub/"
                            << "A/sub/";
    // Only a part that consists of two dots and nothing else means the parent folder; dots within
    // a longer name are harmless.
    QTest::newRow("dots inside a name") << "A/..p..jpg"
                                        << "A/..p..jpg";
    QTest::newRow("parent") << "../x" << QString();
    QTest::newRow("parent, backslash") << "..\\x" << QString();
    QTest::newRow("parent inside") << "A/../../x" << QString();
    // Refused although it would not leave the target: a parent part is not worked out, wherever it
    // stands.
    QTest::newRow("parent at the end") << "A/.." << QString();
    QTest::newRow("absolute") << "/abs" << QString();
    QTest::newRow("absolute, backslash") << "\\abs" << QString();
    QTest::newRow("share") << "\\\\server\\share\\x" << QString();
    QTest::newRow("drive") << "C:\\x" << QString();
    // On Windows this form counts from the current folder of that drive, so it is refused even
    // without a separator.
    QTest::newRow("drive, relative") << "C:x" << QString();
    // On NTFS a colon in a name addresses a second stream of the file A.mdb.
    QTest::newRow("stream") << "A.mdb:evil" << QString();
    QTest::newRow("NUL") << QStringLiteral("a%1b").arg(QChar(0)) << QString();
    QTest::newRow("control") << "a\nb" << QString();
    QTest::newRow("empty") << "" << QString();
    // The single dot is dropped and nothing is left to write to.
    QTest::newRow("only dots") << "./" << QString();
}

void TestPackage::safeEntryPaths() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SafeEntryPath(name), path);
}

void TestPackage::hostileArchivesWriteNothing_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("../x") << QByteArray("../x") << false;
    QTest::newRow("..\\x") << QByteArray("..\\x") << false;
    QTest::newRow("A/../../x") << QByteArray("A/../../x") << false;
    QTest::newRow("/abs") << QByteArray("/abs") << false;
    QTest::newRow("C:\\x") << QByteArray("C:\\x") << false;
    QTest::newRow("symbolic link") << QByteArray("A/link") << true;
    // A GBK trail byte may be 0x5C; it is part of a character, not a separator.
    QTest::newRow("GBK name") << Gbk::Encode(QStringLiteral("乗/../../x")) << false;
}

void TestPackage::hostileArchivesWriteNothing() {
    QFETCH(QByteArray, name);
    QFETCH(bool, link);
    const QStringList before = Tree(FOuter);
    // Good entries first: they must not be written either.
    MakeZip(FZip, {{"A.mdb", "db"},
                   {"A/1.jpg", "jpg"},
                   {name, link ? "/etc/passwd" : "evil", link ? TSpec::Link : TSpec::File}});
    // Taken after the archive is made, so that the archive itself does not count as a change.
    QStringList treeWithZip = Tree(FOuter);
    try {
        // Every question would be answered with yes, so the refusal cannot come from the answers.
        UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return true; });
        QFAIL("the archive was unpacked");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("解包已取消")), qPrintable(e.Message()));
    }
    QCOMPARE(Tree(FOuter), treeWithZip);
    QCOMPARE(Tree(FWork), QStringList());
    // This is one folder above FOuter and so outside the tree just compared.
    QVERIFY(!QFileInfo::exists(FTmp.filePath(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/abs")));
    Q_UNUSED(before);
}

void TestPackage::bombsAreRefusedBeforeWriting() {
    // 4 KB of zeros declared as 1 GB: the ratio gives it away before a byte is written.
    MakeZip(FZip, {{"A.mdb", "db"}, {"A/zeros.bin", QByteArray(4096, '\0')}});
    QByteArray bytes = ReadFile(FZip);
    {
        // Patch the second entry's size in its local header and in the central directory.
        const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4), bytes.indexOf("A/zeros.bin") - 40);
        // The last A.mdb is the name in the first central header, so the next signature after it
        // belongs to the second entry. The local search starts 40 bytes before the name, just
        // ahead of the fixed 30 bytes of its header.
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4), bytes.lastIndexOf("A.mdb") + 5);
        QVERIFY(local > 0 && central > local);
        const quint32 size = 1u << 30;
        for (int i = 0; i < 4; ++i) {
            bytes[local + 22 + i] = char((size >> (8 * i)) & 0xFF);
            bytes[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
        }
        WriteFile(FZip, bytes);
    }
    // Opening the archive succeeds; the refusal has to come from Plan, before Extract is ever
    // called.
    TPackageReader reader(FZip);
    try {
        reader.Plan(FWork);
        QFAIL("the bomb was planned");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("压缩比")), qPrintable(e.Message()));
    }
    QCOMPARE(Tree(FWork), QStringList());

    // A package larger in total than the cap is refused as a whole.
    MakeZip(FZip, {{"A.mdb", QByteArray(600000, 'a')}, {"A/1.bin", QByteArray(600000, 'b')}});
    try {
        // Each entry of 600000 bytes is below the limit of 1000000, but together they have
        // 1200000.
        UnpackPackage(FZip, FWork, {}, {}, 1000000);
        QFAIL("over the cap");
    } catch (const EQxError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("上限")), qPrintable(e.Message()));
    }
    QCOMPARE(Tree(FWork), QStringList());
}

void TestPackage::damagedArchivesLeaveNothingBehind_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("corrupt data") << "corrupt";
    QTest::newRow("size declared too small") << "short";
    QTest::newRow("not a zip") << "garbage";
}

void TestPackage::damagedArchivesLeaveNothingBehind() {
    QFETCH(QString, damage);
    WriteFile(FWork + QStringLiteral("/A.mdb"), "the clerk's own file");
    QByteArray pages;
    for (int i = 0; i < 300000; ++i)
        pages.append(char((i * 31) ^ (i >> 3)));
    // A.mdb stands before the last page and may be replaced, since the answer is yes. The damage
    // in that page is met later, so the run has to be undone and the clerk's file must still have
    // its old content.
    MakeZip(FZip, {{"B.mdb", "db"}, {"B/1.bin", pages}, {"A.mdb", "from the package"}, {"B/2.bin", pages}});
    QByteArray bytes = ReadFile(FZip);
    if (damage == QLatin1String("truncated")) {
        // The central directory is at the end of a zip file, so cutting off half removes it.
        bytes.truncate(bytes.size() / 2);
    } else if (damage == QLatin1String("corrupt")) {
        // The name occurs last in the central directory, which follows all the data. Counting back
        // from there, with the further 400 bytes in the loop, reaches page data and not a header.
        const qsizetype at = bytes.lastIndexOf("B/2.bin") - 100; // inside the data of the last page but one
        for (int i = 0; i < 16; ++i)
            bytes[at - 400 + i] = char(~bytes[at - 400 + i]);
    } else if (damage == QLatin1String("garbage")) {
        bytes = QByteArray(5000, 'x');
    }
    WriteFile(FZip, bytes);
    // Builds a new archive over the bytes just written. The declared 1000 bytes stand against
    // 300000 in the data.
    if (damage == QLatin1String("short")) {
        // Only one entry with the size lowered: the data is longer than declared.
        MakeZip(FZip, {{"B/1.bin", pages}});
        PatchSize(FZip, 1000);
    }
    try {
        UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return true; });
        QFAIL("a damaged archive was unpacked");
    } catch (const EQxError& e) {
        // Each kind of damage may have its own wording, so only the presence of a text is
        // required.
        QVERIFY(!e.Message().isEmpty());
    }
    // Nothing of the run: no new file, no half file, no folder, the clerk's file as it was.
    QCOMPARE(QDir(FWork).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("A.mdb")});
    QCOMPARE(ReadFile(FWork + QStringLiteral("/A.mdb")), QByteArray("the clerk's own file"));
}

void TestPackage::existingFilesAreAskedAndNoSkipsOnlyThem() {
    WriteFile(FWork + QStringLiteral("/A.mdb"), "old case");
    WriteFile(FWork + QStringLiteral("/A/1.jpg"), "old page");
    MakeZip(FZip, {{"A.mdb", "new case"}, {"A/1.jpg", "new page"}, {"A/2.jpg", "page 2"}});
    QStringList asked;
    // Answers yes for the page and no for the case file, so one run shows both outcomes.
    const QStringList written = UnpackPackage(FZip, FWork, [&](const TPackageEntry& e) {
        asked << e.Name;
        return e.Name == QLatin1String("A/1.jpg");
    });
    // A/2.jpg is not in the target yet and is written without a question.
    QCOMPARE(asked, (QStringList{QStringLiteral("A.mdb"), QStringLiteral("A/1.jpg")}));
    // The skipped A.mdb is missing from the list, which names only what was really written.
    QCOMPARE(written, (QStringList{FWork + QStringLiteral("/A/1.jpg"), FWork + QStringLiteral("/A/2.jpg")}));
    QCOMPARE(ReadFile(FWork + QStringLiteral("/A.mdb")), QByteArray("old case"));
    QCOMPARE(ReadFile(FWork + QStringLiteral("/A/1.jpg")), QByteArray("new page"));
    QCOMPARE(ReadFile(FWork + QStringLiteral("/A/2.jpg")), QByteArray("page 2"));
}

void TestPackage::aLaterEntryOfTheSameNameIsAsked() {
    // libzip keeps names unique, so the second name is made different and patched.
    MakeZip(FZip, {{"A.mdb", "first"}, {"A.mdX", "second"}});
    Patch(FZip, "A.mdX", "A.mdb");
    for (const bool yes : {false, true}) {
        // Removes the target folder as well, so unpacking has to create it again.
        QDir(FWork).removeRecursively();
        QStringList asked;
        UnpackPackage(FZip, FWork, [&](const TPackageEntry& e) {
            asked << e.Name;
            return yes;
        });
        // The first entry finds an empty target and is written without asking. The question comes
        // once, for the second entry, which would replace it.
        QCOMPARE(asked, QStringList{QStringLiteral("A.mdb")});
        QCOMPARE(ReadFile(FWork + QStringLiteral("/A.mdb")),
                 yes ? QByteArray("second") : QByteArray("first"));
    }
}

void TestPackage::linksInTheTargetFolderAreNotFollowed() {
    const QString outside = FOuter + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // The link has the name of the package's folder, so A/1.jpg would end up outside the target if
    // the link were followed.
    QVERIFY(QFile::link(outside, FWork + QStringLiteral("/A")));
    MakeZip(FZip, {{"A.mdb", "db"}, {"A/1.jpg", "page"}});
    QVERIFY_THROWS_EXCEPTION(EQxError, UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return true; }));
    QCOMPARE(Tree(outside), QStringList());
    // A.mdb comes first in the archive and has nothing to do with the link, but it must not be
    // written either.
    QVERIFY(!QFileInfo::exists(FWork + QStringLiteral("/A.mdb")));
}

void TestPackage::aNulCannotCutANameShort() {
    // Cut at the NUL the name would be A/evil.txt; it arrives with a blank in its place.
    MakeZip(FZip, {{"A/evil.txtQ.jpg", "page"}});
    // The length of 9 is given because a plain literal would end at the NUL and no longer be as
    // long as the text it replaces.
    Patch(FZip, "evil.txtQ", QByteArray("evil.txt\0", 9));
    // No function for questions is passed, which is enough here because the target holds no file
    // to ask about.
    const QStringList written = UnpackPackage(FZip, FWork, {});
    QCOMPARE(written, QStringList{FWork + QStringLiteral("/A/evil.txt .jpg")});
    // The two entries are the folder A and the one file in it; a second file under the shortened
    // name would make three.
    QCOMPARE(Tree(FWork).size(), 2);
}

void TestPackage::fileAndFolderOfOneNameAreRefused() {
    // The first entry needs A as a file and the second needs it as a folder, so the archive
    // contradicts itself and nothing of it is written.
    MakeZip(FZip, {{"A", "a file"}, {"A/1.jpg", "page"}});
    QVERIFY_THROWS_EXCEPTION(EQxError, UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return true; }));
    QCOMPARE(Tree(FWork), QStringList());
    // An existing file where the package needs a folder.
    WriteFile(FWork + QStringLiteral("/B"), "mine");
    MakeZip(FZip, {{"B/1.jpg", "page"}});
    QVERIFY_THROWS_EXCEPTION(EQxError, UnpackPackage(FZip, FWork, [](const TPackageEntry&) { return true; }));
    // Even with yes to every question, an existing file is not removed to make room for a folder.
    QCOMPARE(ReadFile(FWork + QStringLiteral("/B")), QByteArray("mine"));
}

// These tests need files but no windows, so an application object without a display is enough.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
