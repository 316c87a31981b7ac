/*
 * Runs SQL scripts into a scratch SQLite file and moves it over the target once they have all
 * succeeded. Build opens the database, binds the file functions to it and hands the scripts to
 * RunFile, which executes them statement by statement on that connection. A file function called
 * from SQL arrives in CallFileFunction, which takes its folder and converter from the
 * TFunctionContext passed as user data. Further functions must be registered before Build, which
 * copies them from the shared map.
 */
#include "utConfigDbBuilder.h"

#include "platform/qxError.h"
#include "platform/utComponentStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Created on the first call, so a static initializer in another source file can register a
// function whatever the initialization order.
QMap<QString, TConfigDbBuilder::TFileFunction>& FileFunctions() {
    static QMap<QString, TConfigDbBuilder::TFileFunction> functions;
    return functions;
}

// One per SQL function. Build sets SourceDir again for each folder; an empty Function means the
// plain bytes of the file.
struct TFunctionContext {
    QString SourceDir;
    TConfigDbBuilder::TFileFunction Function;
};

// Resolves a path relative to the source folder; sources may not reach outside it.
bool ResolveSourcePath(const QString& sourceDir, const QString& relative, QString& path, QString& error) {
    // Canonical paths have links and ".." resolved, so the comparison below is between real
    // locations. The added slash matters: with root /src/a, the file /src/ab/x.sql shares the
    // prefix /src/a but not /src/a/.
    const QString root = QDir(sourceDir).canonicalPath();
    const QString candidate = QDir(sourceDir).absoluteFilePath(relative);
    const QString canonical = QFileInfo(candidate).canonicalFilePath();
    if (canonical.isEmpty()) {
        error = QStringLiteral("file not found: %1").arg(relative);
        return false;
    }
    if (!canonical.startsWith(root + QLatin1Char('/'))) {
        error = QStringLiteral("file outside the source folder: %1").arg(relative);
        return false;
    }
    path = canonical;
    return true;
}

void CallFileFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* fc = static_cast<TFunctionContext*>(sqlite3_user_data(context));
    // NULL, numbers and blobs are refused here instead of being converted to a file name.
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_error(context, "expects one file name", -1);
        return;
    }
    const QString relative = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    QString path;
    QString error;
    if (!ResolveSourcePath(fc->SourceDir, relative, path, error)) {
        sqlite3_result_error(context, error.toUtf8().constData(), -1);
        return;
    }
    QByteArray out;
    if (fc->Function) {
        if (!fc->Function(path, out, error)) {
            const QByteArray message = (relative + QStringLiteral(": ") + error).toUtf8();
            sqlite3_result_error(context, message.constData(), -1);
            return;
        }
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            sqlite3_result_error(context, file.errorString().toUtf8().constData(), -1);
            return;
        }
        out = file.readAll();
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes before this call returns; out is destroyed
    // right after.
    sqlite3_result_blob64(context, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT);
}

// dfm('layouts/x.dfm'): layouts are kept as readable text and stored as the binary
// component streams the program reads.
bool CompileLayout(const QString& path, QByteArray& out, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // The converter is called from within SQLite's C code, which an exception must not unwind
    // through, so EQxError becomes a return value and a text.
    try {
        out = ComponentStream::ToBinary(file.readAll());
    } catch (const EQxError& e) {
        error = e.Message();
        return false;
    }
    return true;
}

// rpt('layouts/x.rpt'): a print sheet's report layout, stored as the report engine
// reads it: a header of 1000 bytes (kept by the engine, never interpreted), then the
// layout's binary component stream.
bool CompileReportLayout(const QString& path, QByteArray& out, QString& error) {
    QByteArray stream;
    if (!CompileLayout(path, stream, error))
        return false;
    // The mark replaces as many bytes as it has, 16, so the header keeps its length and the stream
    // begins at offset 1000.
    QByteArray header(1000, '\0');
    const QByteArray mark("QX report layout");
    header.replace(0, mark.size(), mark);
    out = header + stream;
    return true;
}

// Lines count from 1: an offset just behind the second line break has two breaks before it and
// gives 3.
int LineOf(const QByteArray& text, qsizetype offset) {
    return int(text.left(offset).count('\n')) + 1;
}

// Skips blanks and comments so that the reported line is that of the statement itself.
qsizetype SkipSpace(const QByteArray& text, qsizetype at) {
    // An unclosed block comment runs to the end of the text, which also ends the loop in RunFile.
    // A line comment stops at its line break, which the next round skips.
    while (at < text.size()) {
        const char c = text.at(at);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (c == '-' && at + 1 < text.size() && text.at(at + 1) == '-') {
            while (at < text.size() && text.at(at) != '\n')
                ++at;
        } else if (c == '/' && at + 1 < text.size() && text.at(at + 1) == '*') {
            const qsizetype end = text.indexOf("*/", at + 2);
            at = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

} // namespace

// A second registration under the same name replaces the first.
void TConfigDbBuilder::RegisterFileFunction(const QString& name, TFileFunction function) {
    FileFunctions().insert(name, std::move(function));
}

bool TConfigDbBuilder::Build(const QStringList& sourceDirs, const QString& outFile) {
    FError.clear();
    FStatements = 0;
    if (sourceDirs.isEmpty()) {
        FError = QStringLiteral("no source folder");
        return false;
    }
    // All folders are checked before anything is written, so a mistyped one leaves the disk
    // untouched.
    for (const QString& folder : sourceDirs) {
        if (!QDir(folder).exists()) {
            FError = QStringLiteral("%1: source folder not found").arg(folder);
            return false;
        }
    }

    // The scratch file lies beside the target so that the final rename stays within one file
    // system. A leftover from a stopped build must go first, or the scripts would run against its
    // tables.
    const QString tempFile = outFile + QStringLiteral(".building");
    QFile::remove(tempFile);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tempFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        FError = QStringLiteral("%1: %2").arg(outFile, QString::fromUtf8(sqlite3_errmsg(db)));
        // SQLite normally hands out a connection even when opening fails; it carries the message
        // read above and still has to be closed.
        sqlite3_close(db);
        return false;
    }

    // The file functions read relative to the folder of the statement that calls them.
    std::vector<std::unique_ptr<TFunctionContext>> contexts;
    auto addFunction = [&](const QString& name, TFileFunction function) {
        // SQLite keeps the raw pointer to the context. Each context is allocated on its own, so
        // growth of the vector does not move it.
        contexts.push_back(
            std::make_unique<TFunctionContext>(TFunctionContext{QString(), std::move(function)}));
        sqlite3_create_function_v2(db, name.toUtf8().constData(), 1, SQLITE_UTF8, contexts.back().get(),
                                   CallFileFunction, nullptr, nullptr, nullptr);
    };
    // The registered functions follow the built-in ones, so one registered as readfile, dfm or rpt
    // takes the place of the built-in.
    addFunction(QStringLiteral("readfile"), {});
    addFunction(QStringLiteral("dfm"), CompileLayout);
    addFunction(QStringLiteral("rpt"), CompileReportLayout);
    for (auto it = FileFunctions().cbegin(); it != FileFunctions().cend(); ++it)
        addFunction(it.key(), it.value());

    // One transaction spans all folders, which spares a disk sync per statement.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QString& folder : sourceDirs) {
        const QDir dir(folder);
        for (auto& context : contexts)
            context->SourceDir = dir.absolutePath();
        // Looks in the folder itself and not in its subfolders. A folder without scripts adds
        // nothing and is no error.
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            // Leaves the inner loop only. The outer one goes on through the remaining folders but
            // runs nothing, because ok stays false, and the first error text is kept.
            if (!ok)
                break;
            ok = RunFile(db, dir.filePath(name));
        }
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        FError = QStringLiteral("%1: %2").arg(outFile, QString::fromUtf8(sqlite3_errmsg(db)));
        ok = false;
    }
    // Closed before the file is renamed or removed, since Windows refuses both while it is open.
    // An open transaction is rolled back here.
    sqlite3_close(db);
    if (!ok) {
        QFile::remove(tempFile);
        return false;
    }
    // Renamed over the old file in one step: a configuration database is never missing
    // or half written, whenever the build is stopped.
    std::error_code ec;
    // Unlike QFile::rename, this replaces an existing target. The error_code form reports failure
    // without throwing.
    std::filesystem::rename(QFile::encodeName(tempFile).toStdString(),
                            QFile::encodeName(outFile).toStdString(), ec);
    if (ec) {
        FError = QStringLiteral("%1: cannot replace the file (%2)")
                     .arg(outFile, QString::fromStdString(ec.message()));
        QFile::remove(tempFile);
        return false;
    }
    return true;
}

bool TConfigDbBuilder::RunFile(sqlite3* db, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    qsizetype at = SkipSpace(text, 0);
    while (at < text.size()) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const char* start = text.constData() + at;
        // Compiles the first statement of the remaining text and sets tail behind it, so SQLite
        // itself decides where a statement ends, even with semicolons inside strings or triggers.
        if (sqlite3_prepare_v2(db, start, int(text.size() - at), &stmt, &tail) != SQLITE_OK) {
            FError = QStringLiteral("%1:%2: %3")
                         .arg(fileName)
                         .arg(LineOf(text, at))
                         .arg(QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        // Stays null where there is nothing to run, such as a lone semicolon; that is not counted.
        if (stmt) {
            int rc;
            // Result rows are dropped, but a statement that returns them has to be stepped to its
            // end to run completely.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            // Finalizing frees the statement on both paths and leaves the error of the failed step
            // on the connection, where sqlite3_errmsg finds it below.
            sqlite3_finalize(stmt);
            ++FStatements;
            if (rc != SQLITE_DONE) {
                FError = QStringLiteral("%1:%2: %3")
                             .arg(fileName)
                             .arg(LineOf(text, at))
                             .arg(QString::fromUtf8(sqlite3_errmsg(db)));
                return false;
            }
        }
        at = SkipSpace(text, tail - text.constData());
    }
    return true;
}
