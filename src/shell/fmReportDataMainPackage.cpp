// The main window's packing and unpacking commands and the status line they report on.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "fmReportDataMain.h"
#include "package/utPackage.h"
#include "platform/qxBackgroundWork.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheetCtrl.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "utRecFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStandardPaths>
#include <memory>

namespace {
const QString kPackageFilter = QStringLiteral("电子报件打包文件|*.ZIP");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// "文件…已经存在，是否覆盖?" in the top-most warning box "文件存在".
bool AskOverwrite(const QString& path) {
    return Prompter().Message(TMsgKind::Warning,
                              QStringLiteral("文件") + Native(path) + QStringLiteral("已经存在，是否覆盖?"),
                              TMsgButtons::YesNo, QStringLiteral("文件存在")) == TMsgResult::Yes;
}

// Whether the existing file could be replaced: the Part's dialog deleted it at once,
// which lost the old package when packing then failed; the file is kept until the new
// one is complete and only tested here.
bool CanReplace(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && QFileInfo(QFileInfo(path).path()).isWritable();
}

bool IsUnder(const QString& path, const QString& folder) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return p == f || p.startsWith(f + QLatin1Char('/'));
}
} // namespace

// ---- status line ----

QString TReportDataMainForm::StatusText() const {
    return FStatusText->text();
}

void TReportDataMainForm::SetStatusText(const QString& text) {
    FStatusText->setText(text);
}

void TReportDataMainForm::BeginStatusRun(const QString& text, const QString& hint, int tag) {
    FStatusText->setText(text);
    FStatusHint = hint;
    FStatusTag = tag;
    FProgressBar->setValue(0);
}

void TReportDataMainForm::SetStatusProgress(int percent) {
    FProgressBar->setValue(qBound(0, percent, 100));
}

void TReportDataMainForm::EndStatusRun() {
    FStatusText->setText(FStatusHint);
    FProgressBar->setValue(0);
}

// ---- packing ----

bool TReportDataMainForm::SaveCasesBeforePacking() {
    const QList<QMdiSubWindow*> subs = FMdiArea->subWindowList();
    for (qsizetype i = subs.size() - 1; i >= 0; --i) {
        auto* form = qobject_cast<TInSheetEditForm*>(subs.at(i)->widget());
        if (!form || !form->property(kCaseWindowProperty).toBool())
            continue;
        // A new case is saved (and so named) first: the package needs its final name.
        if (form->NewFile()) {
            ShowChildWindow(form);
            const bool saved = form->SaveAll();
            // Named but refused by a sheet's checks: the clerk's entries are not in the file.
            if (form->NewFile() || (!saved && form->Controller() && form->Controller()->ModifiedCount() > 0))
                return false;
            continue;
        }
        if (!form->Controller() || form->Controller()->ModifiedCount() == 0)
            continue;
        ShowChildWindow(form);
        switch (Prompter().Message(TMsgKind::Warning, QStringLiteral("是否保存当前案卷数据？"),
                                   TMsgButtons::YesNoCancel)) {
        case TMsgResult::Yes:
            if (!form->SaveAll())
                return false;
            break;
        case TMsgResult::No:
            break;
        default:
            return false;
        }
    }
    return true;
}

std::optional<QString> TReportDataMainForm::AskPackageName(const QString& recFile) {
    TFileDialogOptions dialog;
    dialog.Title = QStringLiteral("选择打包文件名");
    dialog.Filter = kPackageFilter;
    dialog.DefaultExt = QStringLiteral("ZIP");
    dialog.InitialDir = QFileInfo(recFile).absolutePath();
    for (;;) {
        std::optional<QString> chosen = Prompter().SaveFileName(dialog);
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        if (!QFileInfo::exists(*chosen))
            return chosen;
        if (Prompter().Message(TMsgKind::Confirmation, QStringLiteral("该电子报件包文件已经存在！是否覆盖？"),
                               TMsgButtons::YesNo) != TMsgResult::Yes)
            continue;
        if (CanReplace(*chosen)) {
            FConfirmedPackage = QDir::fromNativeSeparators(*chosen);
            return chosen;
        }
        ShowWarning(QStringLiteral("该文件可能正在操作，不能被覆盖！"));
    }
}

void TReportDataMainForm::ZipBtnClick() {
    TAppState& state = AppState();
    // 1.
    if (FMdiArea->subWindowList().isEmpty())
        state.CurrentRecFile.clear();
    if (state.CurrentRecFile.isEmpty()) {
        ShowWarning(QStringLiteral("请先打开一个电子报件文件！"));
        return;
    }
    // 2.
    if (!SaveCasesBeforePacking())
        return;
    // 3.
    const QString recFile = state.CurrentRecFile;
    // 4.
    QString name = recFile;
    FConfirmedPackage.clear();
    if (FIniOptions.AutoName <= 0) {
        const std::optional<QString> chosen = AskPackageName(recFile);
        if (!chosen) {
            FPackage.LastPackagePath.clear();
            return;
        }
        name = QDir::fromNativeSeparators(*chosen);
    }
    // 5. Any other extension (none, ".rar", the case's ".mdb") becomes ".zip".
    const QFileInfo info(name);
    if (info.suffix().toUpper() != QLatin1String("ZIP"))
        name = info.path() + QLatin1Char('/') +
               (info.suffix().isEmpty() ? info.fileName() : info.completeBaseName()) + QStringLiteral(".zip");
    // 6. The old package stays until the new one is complete.
    if (QFileInfo::exists(name) && name != FConfirmedPackage && !AskOverwrite(name))
        return;
    // 7. The report-data file must not be in use while it is read. Its business is
    // read first: the upload checks the package with that business's plug-in after
    // the case is closed.
    const int bizID = ReadCaseBizID();
    CloseCaseWindows();
    if (TDataMain* dm = TDataMain::Instance();
        dm && dm->RecConnected() && QFileInfo(dm->RecPath()) == QFileInfo(recFile))
        dm->CloseRec();
    // 8.
    FPackage.PackedMdbPath = recFile;
    // 9.–11.
    try {
        PackCase(recFile, name);
    } catch (const EQxError& e) {
        FStatusText->setText(QString());
        FProgressBar->setValue(0);
        ShowError(e.Message());
        return;
    }
    // 12.
    FPackage.PackageDone = true;
    FPackage.LastPackagePath = name;
    FPackage.PackageBizID = bizID;
    // The end of the folder's run: only now that the package is complete.
    if (FIniOptions.AutoDel > 0 && !FPackage.PackedMdbPath.isEmpty() && FStatusTag == 2)
        DeletePackedCase();
}

void TReportDataMainForm::PackCase(const QString& recFile, const QString& zipFile) {
    // One archive is written in one go; the status line still shows the Part's two
    // runs: the report-data file, then the document folder.
    const qint64 recSize = QFileInfo(recFile).size();
    BeginStatusRun(QStringLiteral("正在压缩电子报件文件MDB...."), QStringLiteral("压缩电子报件文件MDB完成！"),
                   1);
    auto show = [this, recSize](qint64 done, qint64 total) {
        if (FStatusTag == 1 && (done >= recSize && done > 0)) {
            EndStatusRun();
            BeginStatusRun(QStringLiteral("正在压缩电子报件要件文件夹...."),
                           QStringLiteral("压缩电子报件要件文件夹完成！"), 2);
        }
        if (FStatusTag == 1)
            SetStatusProgress(recSize > 0 ? int(done * 100 / recSize) : 100);
        else
            SetStatusProgress(total > recSize ? int((done - recSize) * 100 / (total - recSize)) : 100);
    };
    RunInBackground([&] {
        PackPackage(recFile, zipFile, [this, show](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                this, [show, done, total] { show(done, total); }, Qt::QueuedConnection);
        });
    });
    if (FStatusTag == 1) {
        EndStatusRun();
        BeginStatusRun(QStringLiteral("正在压缩电子报件要件文件夹...."),
                       QStringLiteral("压缩电子报件要件文件夹完成！"), 2);
    }
    EndStatusRun();
}

void TReportDataMainForm::DeletePackedCase() {
    CloseCaseWindows();
    if (TDataMain* dm = TDataMain::Instance())
        dm->CloseRec();
    const QString recFile = FPackage.PackedMdbPath;
    const QString folder = DocFolderOf(recFile);
    QStringList failed;
    // To the desktop's trash, so that a clerk who did not mean it can take it back.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt makes the trash folder but not the data folder it lies in; without that folder
    // it would move the files to a "files" folder below the current directory.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
    if (QFileInfo::exists(recFile) && !QFile::moveToTrash(recFile))
        failed << Native(recFile);
    if (QFileInfo(folder).isDir() && !QFile::moveToTrash(folder))
        failed << Native(folder);
    if (!failed.isEmpty())
        ShowWarning(QStringLiteral("电子报件包已经生成，但下列文件不能删除：\n") +
                    failed.join(QLatin1Char('\n')));
}

// ---- unpacking ----

void TReportDataMainForm::UnZipBtnClick() {
    TAppState& state = AppState();
    // 1.
    TFileDialogOptions dialog;
    dialog.Filter = kPackageFilter;
    dialog.DefaultExt = QStringLiteral("ZIP");
    FPackage.PackedMdbPath.clear();
    const std::optional<QString> chosen = Prompter().OpenFileName(dialog);
    if (!chosen || chosen->isEmpty())
        return;
    const QString zipFile = QDir::fromNativeSeparators(*chosen);
    // 2., 3.
    std::unique_ptr<TPackageReader> reader;
    try {
        reader = std::make_unique<TPackageReader>(zipFile);
    } catch (const EQxError&) {
        // A file that is no zip package is told below as an invalid package.
    }
    if (!reader || !reader->HasPackageComment()) {
        Prompter().Message(TMsgKind::Error, QStringLiteral("你选择报件文件包不是合法的电子报件压缩包！"),
                           TMsgButtons::Ok, QStringLiteral("错误"));
        return;
    }
    // 4. Every entry is checked before anything is written or asked.
    reader->SetMaxUnpackSize(qint64(qMax(1, FIniOptions.MaxUnpackMB)) << 20);
    try {
        reader->Plan(QFileInfo(zipFile).absolutePath());
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok, QStringLiteral("错误"));
        return;
    }
    // 5.
    bool touchesOpenCase = false;
    const QString openCase = state.CurrentRecFile;
    for (TPackageEntry& entry : reader->Entries()) {
        if (!entry.Exists || entry.IsDir)
            continue;
        entry.Extract = AskOverwrite(entry.Target);
        if (entry.Extract && !openCase.isEmpty() &&
            (IsUnder(entry.Target, openCase) || IsUnder(entry.Target, DocFolderOf(openCase))))
            touchesOpenCase = true;
    }
    // Replacing the open case's file under its connection would lose what is written
    // next; the case is closed first (with its save question) or nothing is unpacked.
    if (touchesOpenCase) {
        if (!CloseCaseWindows())
            return;
        if (TDataMain* dm = TDataMain::Instance())
            dm->CloseRec();
    }
    BeginStatusRun(QStringLiteral("电子报件文件解包中...."), QStringLiteral("电子报件文件解包完成！"), 0);
    QStringList written;
    try {
        RunInBackground([&] {
            written = reader->Extract([this](qint64 done, qint64 total) {
                const int percent = total > 0 ? int(done * 100 / total) : 100;
                QMetaObject::invokeMethod(
                    this, [this, percent] { SetStatusProgress(percent); }, Qt::QueuedConnection);
            });
        });
    } catch (const EQxError& e) {
        FStatusText->setText(QString());
        FProgressBar->setValue(0);
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok, QStringLiteral("错误"));
        return;
    }
    reader.reset();
    // 6.
    for (const QString& file : written)
        if (QFileInfo(file).suffix().toUpper() == QLatin1String("MDB"))
            FPackage.PackedMdbPath = file;
    // 7.
    EndStatusRun();
    if (FIniOptions.AutoOpen <= 0 || FPackage.PackedMdbPath.isEmpty())
        return;
    const QString before = state.CurrentRecFile;
    CloseCaseWindows();
    if (QFileInfo::exists(FPackage.PackedMdbPath))
        OpenRecFile(FPackage.PackedMdbPath);
    else
        ShowWarning(QStringLiteral("文件") + Native(FPackage.PackedMdbPath) + QStringLiteral("不存在！"));
    // Opening another case forgets the package made for the one before, as Open does.
    ForgetPackageOfOtherCase(before);
}
