/*
 * Imports Access files into SQLite files, with one executable serving as both parent and child. As
 * the parent, main passes its own path to TMdbImportRunner and then imports a single file through
 * ImportOne or a whole tree through ImportFolder, which calls ImportOne per file. As the child, it
 * goes straight to RunWorker, which drives TMdbImporter and reports through Emit. The exit codes
 * are 0 for success, 1 for a failed import and 2 for wrong usage or an output folder that is not
 * empty.
 */
#include "dbutil/utMdbImportRunner.h"
#include "utConfigCheck.h"
#include "utMdbImporter.h"

#include "data/utFileUtils.h"
#include "platform/qxError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>
#if defined(__unix__)
#include <sys/resource.h>
#endif

// mdbimport <in.mdb> <out.mdb>        imports one Access file into a new SQLite file
// mdbimport <folder> <out-folder>     imports an installation: the configuration database
//                                     and every case file below the folder, each with its
//                                     document folder
// Options: --jet3-charset NAME (code page of Jet 3 text, e.g. GBK), --stall SECONDS.
// Every file is read by a child process of this program (--worker), so that a damaged
// file ends its own import and nothing else.

namespace {

// A line break inside a table name or message would split one report into two, so breaks become
// blanks. The flush is needed because output to a pipe is otherwise held back until the buffer
// fills.
void Emit(const QString& line) {
    QString text = line;
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Flushing each line keeps standard output and standard error in their true order when both go to
// the same place.
void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

#if defined(__SANITIZE_ADDRESS__)
#define QX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC through the macro above. The test is nested because a
// compiler without __has_feature could not parse the call within the same condition.
#define QX_ADDRESS_SANITIZER 1
#endif
#endif

void LimitMemory() {
#if defined(__unix__) && !defined(QX_ADDRESS_SANITIZER)
    // A damaged file can make the library ask for ever more memory; the child stops
    // at a bound instead of taking the machine with it. (The address sanitizer reserves
    // far more address space than this, so its builds go without.)
    rlimit limit{};
    // 4 << 30 is 4 GiB; the cast comes first because the value does not fit a 32-bit int. Setting
    // the hard limit too keeps an ordinary process from raising it again.
    limit.rlim_cur = limit.rlim_max = rlim_t(4) << 30;
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// The child: one file, progress and results as "@" lines on standard output.
int RunWorker(const QString& jet3Charset, const QString& source, const QString& target) {
    LimitMemory();
    TMdbImporter importer;
    importer.Jet3Charset = jet3Charset;
    importer.ProgressStep = 1;
    QElapsedTimer clock;
    clock.start();
    int lastTable = 0;
    importer.OnProgress = [&](const TMdbImportProgress& p) {
        // A change of table number starts a new "@table" line. Within a table, row counts go out
        // at most every 200 ms, except that the full count is not held back: of 1000 rows, a call
        // at row 300 after 50 ms is dropped, while one at row 1000 is sent. The table name is last
        // since it may contain blanks, and it is filled in last so that a "%1" inside it is not
        // replaced.
        if (p.Table != lastTable) {
            lastTable = p.Table;
            Emit(QStringLiteral("@table %1 %2 %3 %4")
                     .arg(p.Table)
                     .arg(p.TableCount)
                     .arg(p.RowCount)
                     .arg(p.TableName));
            clock.restart();
        } else if (clock.elapsed() >= 200 || p.Rows == p.RowCount) {
            Emit(QStringLiteral("@rows %1").arg(p.Rows));
            clock.restart();
        }
    };
    try {
        const TMdbImportResult result = importer.Import(source, target);
        for (int i = 0; i < result.Tables.size(); ++i)
            Emit(QStringLiteral("@copied %1 %2").arg(result.RowCounts.at(i)).arg(result.Tables.at(i)));
        if (result.IsConfiguration) {
            Emit(QStringLiteral("@configuration"));
            sqlite3* db = nullptr;
            // Without the create flag a missing file is an error instead of a new, empty database.
            if (sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK) {
                sqlite3_close(db);
                throw EQxError(QStringLiteral("导入的配置数据库无法打开"));
            }
            // Closes the database on every way out of the block, also when the check throws.
            struct TClose {
                sqlite3* Db;
                ~TClose() { sqlite3_close(Db); }
            } close{db};
            const TConfigCheckResult check = CheckImportedConfiguration(db, result.Queries);
            for (const QString& view : check.CreatedViews)
                Emit(QStringLiteral("@note 视图 %1 已按本程序的定义建立").arg(view));
            for (const QString& problem : check.Problems)
                Emit(QStringLiteral("@problem %1").arg(problem));
        }
        if (!result.Queries.isEmpty())
            Emit(QStringLiteral("@note Access文件中的 %1 个查询没有导入（SQLite 不能执行 Access 的查询）")
                     .arg(result.Queries.size()));
        // Printed after the configuration check, so a child that ends before this point has not
        // reported success.
        Emit(QStringLiteral("@done"));
        return 0;
    } catch (const EQxError& e) {
        Emit(QStringLiteral("@error %1").arg(e.Message()));
        return 1;
    }
}

struct TOptions {
    QString Jet3Charset;
    int StallSeconds = 60;
};

// Returns whether the runner succeeded. Notes and configuration problems are printed either way,
// and problems alone do not make the import fail.
bool ImportOne(const TOptions& options, const QString& source, const QString& target) {
    Print(stdout, QStringLiteral("导入 %1 → %2")
                      .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
    TMdbImportRunner runner;
    runner.Jet3Charset = options.Jet3Charset;
    runner.StallSeconds = options.StallSeconds;
    runner.OnProgress = [](const TMdbImportStatus& s) {
        // Only a status without rows is printed, which leaves the later row counts of a table
        // silent.
        if (s.Rows == 0)
            Print(stdout, QStringLiteral("  [%1/%2] %3（%4 行）")
                              .arg(s.Table)
                              .arg(s.TableCount)
                              .arg(s.TableName)
                              .arg(s.RowCount));
    };
    const bool ok = runner.Run(source, target);
    for (const QString& note : runner.Notes())
        Print(stdout, QStringLiteral("  %1").arg(note));
    if (!runner.Problems().isEmpty()) {
        Print(stdout, QStringLiteral("  配置数据库有以下问题："));
        for (const QString& problem : runner.Problems())
            Print(stdout, QStringLiteral("    - %1").arg(problem));
    }
    if (!ok) {
        Print(stderr, QStringLiteral("  %1").arg(runner.Error()));
        return false;
    }
    qint64 rows = 0;
    for (const auto& t : runner.Tables())
        rows += t.second;
    Print(stdout, QStringLiteral("  完成：%1 个表，%2 行").arg(runner.Tables().size()).arg(rows));
    return true;
}

// An installation: the Access files below the folder keep their places under the
// output folder; the document folder beside each case file is copied along.
int ImportFolder(const TOptions& options, const QString& sourceDir, const QString& targetDir) {
    const QDir source(sourceDir);
    const QString targetAbs = QFileInfo(targetDir).absoluteFilePath();
    // A missing or empty folder is accepted; anything else is refused so that the import does not
    // mix with existing files.
    if (QFileInfo::exists(targetDir) && !QDir(targetDir).isEmpty()) {
        Print(stderr, QStringLiteral("目标文件夹 %1 不是空的").arg(QDir::toNativeSeparators(targetDir)));
        return 2;
    }
    QStringList files;
    QDirIterator it(sourceDir, {QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The output folder may lie inside the source folder, and its files keep their Access
        // extensions, so they are left out here. The slash keeps a neighbour: with the output in
        // /a/out, /a/out2/x.mdb is still imported. The list is finished before the first import
        // writes anything.
        if (!QFileInfo(path).absoluteFilePath().startsWith(targetAbs + u'/'))
            files << path;
    }
    // The iterator promises no order; sorting makes repeated runs go through the files alike.
    files.sort();
    int failed = 0;
    int imported = 0;
    for (const QString& path : files) {
        const QString rel = source.relativeFilePath(path);
        // The extension alone is not enough. A skipped file counts neither as imported nor as
        // failed.
        if (!IsAccessFile(path)) {
            Print(stdout, QStringLiteral("跳过 %1：不是Access文件").arg(QDir::toNativeSeparators(rel)));
            continue;
        }
        // With the source /inst, the file /inst/cases/a.mdb goes to cases/a.mdb below the output
        // folder.
        const QString target = QDir(targetDir).filePath(rel);
        if (!ImportOne(options, path, target)) {
            ++failed;
            continue;
        }
        ++imported;
        const QFileInfo info(path);
        // The document folder: the file's name without its extension, beside it.
        const QString docs = info.absoluteDir().filePath(info.completeBaseName());
        // Only the last extension is dropped: a.b.mdb belongs to the folder a.b.
        const QString docTarget = QFileInfo(target).absoluteDir().filePath(info.completeBaseName());
        if (QFileInfo(docs).isDir() && !CopyFolder(docs, docTarget)) {
            Print(stderr, QStringLiteral("  文档文件夹 %1 无法复制").arg(QDir::toNativeSeparators(docs)));
            // The database is already counted as imported, so one file whose documents cannot be
            // copied appears in both totals, and the run returns 1.
            ++failed;
        }
    }
    Print(stdout, QStringLiteral("共导入 %1 个文件，%2 个失败").arg(imported).arg(failed));
    return failed ? 1 : 0;
}

void Usage() {
    Print(stderr,
          QStringLiteral("用法：mdbimport [--jet3-charset 代码页] [--stall 秒] <Access文件> <新文件>\n"
                         "      mdbimport [--jet3-charset 代码页] [--stall 秒] <安装文件夹> <新文件夹>"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    bool worker = false;
    TOptions options;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {
            // Everything behind "--" is taken as a path, which lets a name begin with dashes.
            positional << args.mid(i + 1);
            break;
        }
        if (a == QLatin1String("--worker")) {
            worker = true;
        } else if (a == QLatin1String("--jet3-charset") && i + 1 < args.size()) {
            options.Jet3Charset = args.at(++i);
        } else if (a == QLatin1String("--stall") && i + 1 < args.size()) {
            options.StallSeconds = args.at(++i).toInt();
        } else if (a.startsWith(QLatin1String("--"))) {
            // Also reached when --stall or --jet3-charset is the last argument, because their
            // branches require a value to follow.
            Usage();
            return 2;
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        Usage();
        return 2;
    }
    if (worker)
        return RunWorker(options.Jet3Charset, positional.at(0), positional.at(1));
    // Set before any runner starts, as the child is this same program. The worker has already
    // returned above and starts no child of its own.
    TMdbImportRunner::SetProgram(QCoreApplication::applicationFilePath());
    if (QFileInfo(positional.at(0)).isDir())
        return ImportFolder(options, positional.at(0), positional.at(1));
    // A file named explicitly has to be an Access file, whereas a folder import just skips others.
    if (!IsAccessFile(positional.at(0))) {
        Print(stderr, QStringLiteral("%1 不是Access文件").arg(positional.at(0)));
        return 1;
    }
    return ImportOne(options, positional.at(0), positional.at(1)) ? 0 : 1;
}
