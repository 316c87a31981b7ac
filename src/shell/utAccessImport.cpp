/*
 * Turns an Access case file into a new case file beside it, once the user agrees. The runner
 * writes to a name that is still free; then the document folder is copied and, through the shared
 * data module, the page locations in the new file are pointed at the copy. If one of these later
 * steps reports a failure, file and folder are removed again. A returned name therefore stands for
 * a finished import, an empty string for none.
 */
#include "utAccessImport.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utFileUtils.h"
#include "data/utSqlite.h"
#include "dbutil/utMdbImportRunner.h"
#include "platform/fmProgress.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "utRecFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ImportedCaseFileName(const QString& accessFile) {
    const QFileInfo info(accessFile);
    const QDir dir = info.absoluteDir();
    // completeBaseName drops just the last suffix, so "a.b.mdb" becomes "a.b_导入.mdb", and the next
    // tries end in 2, 3 and so on.
    const QString base = info.completeBaseName() + QStringLiteral("_导入");
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QString::number(n);
        const QString file = dir.filePath(name + QStringLiteral(".mdb"));
        // Both names must be free, because RemoveImport deletes both after a failure and may only
        // hit what this import made.
        if (!QFileInfo::exists(file) && !QFileInfo::exists(DocFolderOf(file)))
            return file;
    }
}

namespace {

QString ProgressText(const QString& name, const TMdbImportStatus& s) {
    QString text = QStringLiteral("正在导入 %1\n第 %2/%3 个表：%4")
                       .arg(name)
                       .arg(s.Table)
                       .arg(s.TableCount)
                       .arg(s.TableName);
    // Without a row count the text stops at the table's name.
    if (s.RowCount > 0)
        text += QStringLiteral("（%1/%2 行）").arg(s.Rows).arg(s.RowCount);
    return text;
}

void RemoveImport(const QString& file) {
    QFile::remove(file);
    DeleteFolder(DocFolderOf(file));
}

} // namespace

QString ImportAccessCaseFile(const QString& accessFile) {
    if (Prompter().Message(TMsgKind::Confirmation, QStringLiteral("将Access格式的电子报件文件导入为新格式？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes)
        return QString();
    const QString target = ImportedCaseFileName(accessFile);
    const QString name = QFileInfo(accessFile).fileName();

    TMdbImportRunner runner;
    runner.OnProgress = [&name](const TMdbImportStatus& s) {
        SetWaitText(ProgressText(name, s));
    };
    ShowWaitWindow();
    SetWaitText(QStringLiteral("正在导入 %1").arg(name));
    const bool ok = runner.Run(accessFile, target);
    if (ok) {
        // The pages travel with the case: the document folder is copied under the new
        // file's name and the stored page locations follow it.
        const QString docs = DocFolderOf(accessFile);
        const QString newDocs = DocFolderOf(target);
        QString failure;
        // A source without a document folder gets an empty one, so the new case has its folder
        // either way.
        if (QFileInfo(docs).isDir()) {
            SetWaitText(QStringLiteral("正在复制文档文件夹 %1").arg(QFileInfo(docs).fileName()));
            if (!CopyFolder(docs, newDocs))
                failure = QStringLiteral("文档文件夹 %1 无法复制到 %2。")
                              .arg(QDir::toNativeSeparators(docs), QDir::toNativeSeparators(newDocs));
        } else if (!QDir().mkpath(newDocs)) {
            failure = QStringLiteral("文档文件夹 %1 无法建立。").arg(QDir::toNativeSeparators(newDocs));
        }
        if (failure.isEmpty()) {
            TDataMain* dm = TDataMain::Instance();
            try {
                if (!dm)
                    throw EQxError(QStringLiteral("数据模块未创建"));
                // Whatever case the data module had open is closed here and not opened again; the
                // caller gets it back with no case connected.
                dm->CloseRec();
                // RewritePageLocations is given no file, so the target must be connected first. It
                // takes the folder's bare name, not its path.
                dm->ConnectRec(target);
                // A file without page rows is no case at all; the opener says so.
                if (!Sql::FindTable(Sql::Handle(dm->RecConn()), QStringLiteral("toRecImpDocPage"), false)
                         .isEmpty())
                    RewritePageLocations(QFileInfo(newDocs).fileName());
                dm->CloseRec();
            } catch (const EQxError& e) {
                // Closed before RemoveImport runs, since Windows may refuse to delete a file that
                // is still open.
                if (dm)
                    dm->CloseRec();
                failure = QStringLiteral("导入的页面位置无法改为新的文档文件夹：%1").arg(e.Message());
            }
        }
        CloseWaitWindow();
        if (!failure.isEmpty()) {
            RemoveImport(target);
            ShowError(failure + QStringLiteral("\n没有生成新文件，原Access文件没有改动。"));
            return QString();
        }
        return target;
    }
    CloseWaitWindow();
    ShowError(runner.Error() + QStringLiteral("\n原Access文件没有改动。"));
    return QString();
}
