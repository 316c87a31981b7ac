#include "utRecFile.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utDataAccess.h"
#include "data/utDataSet.h"
#include "data/utFileUtils.h"
#include "data/utMru.h"
#include "data/utRecData.h"
#include "data/utSqlite.h"
#include "dbutil/utMdbImportRunner.h"
#include "dbutil/utTableCopy.h"
#include "detail_io/utDetailIoCommands.h"
#include "documents/utImpDocItemType.h"
#include "documents/utImpDocWorkSet.h"
#include "fmReportDataMain.h"
#include "gis/utGisRegister.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "printing/windows/utPrnSheetItemType.h"
#include "sheets/windows/fmInSheetEdit.h"
#include "sheets/windows/fmSheetWindows.h"
#include "sheets/windows/utCaseFileHooks.h"
#include "sheets/windows/utInSheetItemType.h"
#include "utAccessImport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace {

TDataMain& DataMain() {
    TDataMain* dm = TDataMain::Instance();
    if (!dm)
        throw EQxError(QStringLiteral("数据模块未创建"));
    return *dm;
}

QString BaseOf(const QString& path) {
    return path.left(qMax(0, int(path.size()) - 4));
}

// The tables a new report-data file receives, in order. A template table the
// configuration lacks is left out of the file; any other failure (a full disk, a
// damaged configuration) stops the creation with its message, so that no incomplete
// case is made.
void CopyTemplateTables(int bizID) {
    QSqlDatabase main = DataMain().MainConn();
    QSqlDatabase rec = DataMain().RecConn();
    auto copy = [&](const QString& table) {
        if (TableExists(main, table))
            CopyTable(main, rec, table, true, QStringLiteral("RecID = 0"), QString());
    };
    for (const char* table : {"toRec", "toRecAct", "toRecImpDoc", "toRecImpDocPage", "toRecPub"})
        copy(QString::fromLatin1(table));
    CopyTable(main, rec, QStringLiteral("tcBiz"), true, QStringLiteral("BizID = ?1"), QString(), {bizID});
    copy(QStringLiteral("toBiz%1GroupInfo").arg(bizID));
    TDataSetPtr sheets =
        OpenMain(QStringLiteral("select distinct a.InSheetPhyName from vcInField a where exists "
                                "(select b.InSheetID from tcBizInSheet b where "
                                "a.InSheetID = b.InSheetID and b.BizID = ?)"),
                 {bizID});
    for (sheets->First(); !sheets->Eof(); sheets->Next())
        copy(sheets->Field(0)->AsString());
    TDataSetPtr bizs = OpenMain(QStringLiteral("select BizID from tcBiz"));
    for (bizs->First(); !bizs->Eof(); bizs->Next()) {
        copy(QStringLiteral("tcBiz%1GroupInfo").arg(bizs->Field(0)->AsInteger()));
    }
}

} // namespace

// After a move the page locations of the open file name the new folder. EQxError
// when a row cannot be rewritten; then none is.
void RewritePageLocations(const QString& folderName) {
    sqlite3* db = Sql::Handle(DataMain().RecConn());
    TSqlTransaction tx(db);
    TDataSetPtr pages =
        OpenRec(QStringLiteral("select ImpDocContentID, ImpDocStorageLoc from toRecImpDocPage"));
    for (pages->First(); !pages->Eof(); pages->Next()) {
        const QString old = pages->Field(1)->AsString();
        const int cut = qMax(old.lastIndexOf(QLatin1Char('\\')), old.lastIndexOf(QLatin1Char('/')));
        if (ExecRec(
                QStringLiteral("update toRecImpDocPage set ImpDocStorageLoc = ? where ImpDocContentID = ?"),
                {folderName + QLatin1Char('\\') + old.mid(cut + 1), pages->Field(0)->Value()}) != 0)
            throw EQxError(QStringLiteral("无法更新要件页的存放位置：%1").arg(LastExecError()));
    }
    tx.Commit();
}

namespace {

// Puts a new case at its final place: the files of its document folder are merged
// into the target folder (same-named files replaced, every other file of the target
// left alone), and a copy of the report-data file whose page locations name the
// target folder replaces the target file. Everything is staged first and put in
// place at the end; the old file and folder go only when the new ones are complete,
// so a failure, or the program stopped at any moment, leaves a complete case at the
// old place, the new place, or both. EQxError with the reason when it failed (the
// target is then as before). linkFiles: the page files may be hard links to the old
// ones (the old ones go afterwards); a copy that stays beside its original gets
// copies of its own.
void PlaceNewCase(const QString& oldFile, const QString& oldBase, const QString& newFile,
                  const QString& newBase, const QString& newFolderName, bool linkFiles = true) {
    TFileReplacement files;
    const QDir source(oldBase);
    const bool folderExisted = QFileInfo::exists(newBase);
    if (!QDir().mkpath(newBase))
        throw EQxError(QStringLiteral("无法建立要件目录 %1").arg(QDir::toNativeSeparators(newBase)));
    // A folder made here goes again when the case cannot be placed.
    auto dropFolder = qScopeGuard([&] {
        files.Rollback();
        if (!folderExisted)
            QDir().rmdir(newBase);
    });
    if (source.exists()) {
        QDirIterator it(oldBase, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (files.Stage(path, newBase + QLatin1Char('/') + source.relativeFilePath(path), linkFiles)
                    .isEmpty())
                throw EQxError(QStringLiteral("无法将要件文件 %1 复制到 %2")
                                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(newBase)));
        }
    }
    const QString staged = files.Stage(oldFile, newFile);
    if (staged.isEmpty())
        throw EQxError(QStringLiteral("无法将报件文件复制到 %1").arg(QDir::toNativeSeparators(newFile)));
    DataMain().ConnectRec(staged);
    try {
        RewritePageLocations(newFolderName);
    } catch (...) {
        DataMain().CloseRec();
        throw;
    }
    DataMain().CloseRec();
    files.Install();
    files.Finish();
    dropFolder.dismiss();
}

} // namespace

namespace {
// The folder the case being created or last created was made in (with a trailing '/');
// empty: the program folder.
QString gNewCaseFolder;

QString NewFileFolder() {
    return gNewCaseFolder.isEmpty() ? AppState().ProgramDir : gNewCaseFolder;
}

} // namespace

QString ChooseNewCaseFolder(const QStringList& candidates,
                            const std::function<bool(const QString&)>& writable) {
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && writable(folder))
            return folder.endsWith(u'/') ? folder : folder + u'/';
    return candidates.value(0);
}

QString NewCaseFolder() {
    // The program folder may be read-only (an installation for all users): new cases
    // then go beside the last case opened, or into the user's documents.
    const QStringList recent = LoadMru();
    return ChooseNewCaseFolder({AppState().ProgramDir,
                                recent.isEmpty() ? QString() : QFileInfo(recent.first()).absolutePath(),
                                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
                               FolderWritable);
}

QString NewRecFileName(const QString& alias) {
    return NewFileFolder() + alias + QLatin1Char('[') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral("].mdb");
}

void BuildRecFile(int bizID, const QString& alias, const QString& path) {
    DataMain().CloseRec();
    DataMain().CreateRec(path);
    // The whole file is built in one transaction: one write to the disk at the end
    // instead of one per table, and a failure leaves an empty file behind.
    TSqlTransaction transaction(Sql::Handle(DataMain().RecConn()));
    CopyTemplateTables(bizID);
    const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    int procDefID = 0;
    TDataSetPtr proc = OpenMain(QStringLiteral("Select ProcDefID from tcWFProcDef where BizID = ?"), {bizID});
    if (!proc->IsEmpty())
        procDefID = proc->Field(0)->AsInteger();
    QSqlQuery probe(DataMain().RecConn());
    if (!probe.exec(QStringLiteral("Select RecGUID from toRec")))
        ExecRec(QStringLiteral("alter table toRec add column RecGUID char(32) null"));
    if (ExecRec(QStringLiteral("Insert into toRec(RecID, BizID, RecYear, RecYearNum, ProcDefID, RecGUID) "
                               "values(?, ?, 2003, 1, ?, ?)"),
                {1, bizID, procDefID, guid}) != 0 ||
        ExecRec(QStringLiteral("insert into toRecPub(RecID, BizAliasName) values(?, ?)"), {1, alias}) != 0)
        throw EQxError(QStringLiteral("无法写入案卷记录：%1").arg(LastExecError()));
    transaction.Commit();
}

bool CreateRecFile(int bizID, const QString& alias) {
    if (MainHost() && !MainHost()->CloseCaseWindows())
        return false;
    TWaitCursor wait;
    TAppState& state = AppState();
    gNewCaseFolder = NewCaseFolder();
    const QString file = NewRecFileName(alias);
    // The file is built under a name of its own and gets its real name only when it is
    // complete; whatever a failure leaves holds nothing of the clerk's and goes, so
    // failed attempts never pile up in the folder.
    const QString building = file + QStringLiteral(".creating");
    auto removeAll = [&] {
        DataMain().CloseRec();
        for (const QString& path : {building, building + QStringLiteral("-journal"), file})
            QFile::remove(path);
        DeleteFolder(DocFolderOf(file));
        state.CurrentRecFile.clear();
    };
    try {
        if (QFileInfo::exists(file))
            throw EQxError(QStringLiteral("文件 %1 已经存在").arg(QDir::toNativeSeparators(file)));
        QFile::remove(building);
        BuildRecFile(bizID, alias, building);
        DataMain().CloseRec();
        if (!QFile::rename(building, file))
            throw EQxError(
                QStringLiteral("无法将新建的报件文件命名为 %1").arg(QDir::toNativeSeparators(file)));
        DataMain().ConnectRec(file);
        if (!QDir().mkpath(DocFolderOf(file)))
            throw EQxError(
                QStringLiteral("无法建立要件目录 %1").arg(QDir::toNativeSeparators(DocFolderOf(file))));
    } catch (const EQxError& e) {
        removeAll();
        ShowError(QStringLiteral("新建报件文件失败：") + e.Message());
        return false;
    }
    state.CurrentRecFile = file;
    if (!OpenCaseWindow(bizID, file, true)) {
        // The case window told why; a new case it cannot show is of no use.
        removeAll();
        return false;
    }
    state.CurrentBizAlias = alias;
    return true;
}

void OpenRecFileDialog() {
    if (MainHost() && !MainHost()->CloseCaseWindows())
        return;
    TFileDialogOptions options;
    options.Filter = QStringLiteral("Access文件|*.MDB");
    options.DefaultExt = QStringLiteral("MDB");
    options.InitialDir = LastCaseFolder();
    const auto chosen = Prompter().OpenFileName(options);
    if (!chosen)
        return;
    if (QFileInfo::exists(*chosen))
        OpenRecFile(*chosen);
    else
        ShowWarning(QStringLiteral("文件") + *chosen + QStringLiteral("不存在！"));
}

namespace {

// Why the open file (RecConn) is no case the configuration knows; empty when it is one.
QString CaseProblem() {
    try {
        TDataSetPtr table = OpenRec(QStringLiteral("select count(*) from sqlite_schema where type in "
                                                   "('table','view') and name = ? collate nocase"),
                                    {QStringLiteral("toRec")});
        if (table->Field(0)->AsInteger() == 0)
            return QStringLiteral("文件中没有案卷表 toRec。");
        TDataSetPtr rec = OpenRec(QStringLiteral("select BizID from toRec"));
        if (rec->IsEmpty())
            return QStringLiteral("案卷表 toRec 中没有案卷记录。");
        const int bizID = rec->Field(0)->AsInteger();
        if (rec->Field(0)->IsNull() || bizID <= 0)
            return QStringLiteral("案卷记录没有业务类型（BizID）。");
        return QStringLiteral("案卷的业务类型 %1 不在配置数据库中。").arg(bizID);
    } catch (const EQxError& e) {
        return e.Message();
    }
}

bool OpenExistingRecFile(const QString& path, bool importedCopy) {
    TAppState& state = AppState();
    state.CurrentRecFile = path;
    int bizID = 0;
    QString problem;
    bool busy = false;
    {
        // A file another program holds is waited for a while, with the busy cursor and
        // the windows painted.
        TWaitCursor wait;
        TDataMain::TPaintWhileWaiting painted;
        try {
            DataMain().CloseRec();
            DataMain().ConnectRec(path);
            bizID = ReadCaseBizID();
            if (bizID <= 0)
                problem = CaseProblem();
        } catch (const EQxError& e) {
            bizID = 0;
            problem = e.Message();
            busy = DataMain().LastConnectBusy();
        }
    }
    if (bizID <= 0) {
        DataMain().CloseRec();
        QString text = busy ? QStringLiteral("文件正被其他程序使用，现在不能打开。请关闭使用它的程序后再试。")
                            : QStringLiteral("选择的文件不是有效的电子报件文件！");
        if (!problem.isEmpty())
            text += QLatin1Char('\n') + problem;
        if (importedCopy) {
            // The copy was made a moment ago and holds nothing the clerk can use.
            QFile::remove(path);
            DeleteFolder(DocFolderOf(path));
            text += QStringLiteral("\n导入的文件已删除，原Access文件没有改动。");
        }
        ShowInfo(text);
        state.CurrentRecFile.clear();
        return false;
    }
    if (!OpenCaseWindow(bizID, path, false))
        return false;
    PushMru(path);
    return true;
}

} // namespace

bool OpenRecFile(const QString& path) {
    if (IsAccessFile(path)) {
        // A case file of the earlier Access-based program: importing it is a step of
        // its own that writes a new file beside it.
        AppState().CurrentRecFile.clear();
        const QString imported = ImportAccessCaseFile(path);
        return !imported.isEmpty() && OpenExistingRecFile(imported, true);
    }
    return OpenExistingRecFile(path, false);
}

int ReadCaseBizID() {
    try {
        TDataSetPtr rec = OpenRec(QStringLiteral("select BizID from toRec"));
        if (rec->IsEmpty())
            return 0;
        const int bizID = rec->Field(0)->AsInteger();
        TDataSetPtr biz = OpenMain(QStringLiteral("select BizName from tcBiz where BizID = ?"), {bizID});
        if (biz->IsEmpty())
            return 0;
        AppState().CurrentBizAlias = biz->Field(0)->AsString();
        return bizID;
    } catch (const EQxError&) {
        return 0;
    }
}

bool OpenCaseWindow(int bizID, const QString& path, bool isNew) {
    int recID = 1;
    try {
        TDataSetPtr rec = OpenRec(QStringLiteral("select RecID from toRec"));
        if (!rec->IsEmpty())
            recID = rec->Field(0)->AsInteger();
    } catch (const EQxError&) {
        recID = 1;
    }
    TWaitCursor wait;
    TRecData recData;
    recData.CreateItemType(201);
    recData.UserID = AppState().SessionUserID;
    TRecItem& item = recData.Add(recID);
    item.BizID = item.DocBizID = item.PrnBizID = bizID;
    item.DispName = QFileInfo(path).fileName();
    item.Rights = TRecItem::kAllRights;

    TInSheetEditForm* form = TInSheetEditForm::OpenCaseWindow(recData, isNew);
    if (!form)
        return false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (auto* main = dynamic_cast<TReportDataMainForm*>(MainHost()))
            main->InstallCaseCloseHandler(sub);
        sub->showMaximized();
    }
    return true;
}

namespace {
bool IsReservedName(const QFileInfo& target) {
    if (target.fileName().toUpper() != QLatin1String("REPORTDATA.MDB"))
        return false;
    ShowInfo(QStringLiteral("ReportData.mdb为系统保留文件名，不能用于电子报件文件，请重新选择文件名！"));
    return true;
}

// The save dialog for a case file, as both the first save and "另存为" show it.
TFileDialogOptions CaseFileDialog(const QString& title, const QString& folder, const QString& fileName) {
    TFileDialogOptions options;
    options.Title = title;
    options.InitialDir = folder;
    options.Filter = QStringLiteral("Access文件|*.mdb");
    options.DefaultExt = QStringLiteral("MDB");
    options.FileName = fileName;
    return options;
}

bool OverwriteAllowed(const QString& file, const QString& base) {
    return (!QFileInfo::exists(base) && !QFileInfo::exists(file)) ||
           Prompter().Message(
               TMsgKind::Confirmation,
               QStringLiteral("文件已经存在，覆盖原有文件请选择［是］，重新输入文件名请选择［否］？"),
               TMsgButtons::YesNo) == TMsgResult::Yes;
}
} // namespace

std::optional<QString> SaveNewRecFile(QString& name, bool& isNew) {
    if (!isNew)
        return QString();
    TAppState& state = AppState();
    const TFileDialogOptions options =
        CaseFileDialog(QStringLiteral("请输入报件文件名称"), LastCaseFolder(), name);
    for (;;) {
        const auto chosen = Prompter().SaveFileName(options);
        if (!chosen)
            return std::nullopt;
        const QFileInfo target(*chosen);
        if (IsReservedName(target))
            continue;
        const QString oldFile = NewFileFolder() + name;
        const QString oldBase = BaseOf(oldFile);
        QString newFile = target.absoluteFilePath();
        const QString newBase = target.absolutePath() + QLatin1Char('/') + BaseOf(target.fileName());
        if (QDir::cleanPath(oldBase) != QDir::cleanPath(newBase)) {
            if (!OverwriteAllowed(newFile, newBase))
                continue;
            DataMain().CloseRec();
            try {
                PlaceNewCase(oldFile, oldBase, newFile, newBase, BaseOf(target.fileName()));
            } catch (const EQxError& e) {
                DataMain().ConnectRec(oldFile);
                ShowError(QStringLiteral("无法将报件文件保存到 %1，报件文件仍保存在原位置。\n原因：%2")
                              .arg(QDir::toNativeSeparators(newFile), e.Message()));
                return std::nullopt;
            }
            // The case is complete at its new place; the new file's old place goes.
            QFile::remove(oldFile);
            DeleteFolder(oldBase);
            name = target.fileName();
            DataMain().ConnectRec(newFile);
        } else {
            // Same name and place: nothing moves, the file keeps its own spelling.
            newFile = oldFile;
        }
        isNew = false;
        state.CurrentRecFile = newFile;
        return newFile;
    }
}

QString LastCaseFolder() {
    const QStringList recent = LoadMru();
    if (!recent.isEmpty() && QFileInfo(QFileInfo(recent.first()).absolutePath()).isDir())
        return QFileInfo(recent.first()).absolutePath();
    return NewFileFolder();
}

std::optional<QString> SaveRecFileAs(const QString& currentFile) {
    const QFileInfo current(currentFile);
    const TFileDialogOptions options =
        CaseFileDialog(QStringLiteral("另存为"), current.absolutePath(), current.fileName());
    for (;;) {
        const auto chosen = Prompter().SaveFileName(options);
        if (!chosen)
            return std::nullopt;
        const QFileInfo target(*chosen);
        if (IsReservedName(target))
            continue;
        const QString newFile = target.absoluteFilePath();
        const QString newBase = target.absolutePath() + QLatin1Char('/') + BaseOf(target.fileName());
        if (QDir::cleanPath(newBase).compare(QDir::cleanPath(BaseOf(current.absoluteFilePath())),
                                             Qt::CaseInsensitive) == 0) {
            ShowInfo(QStringLiteral("另存为的文件不能是当前报件文件本身，请重新选择文件名！"));
            continue;
        }
        if (!OverwriteAllowed(newFile, newBase))
            continue;
        DataMain().CloseRec();
        try {
            PlaceNewCase(current.absoluteFilePath(), BaseOf(current.absoluteFilePath()), newFile, newBase,
                         BaseOf(target.fileName()), false);
        } catch (const EQxError& e) {
            DataMain().ConnectRec(current.absoluteFilePath());
            ShowError(QStringLiteral("无法将报件文件另存到 %1，报件文件仍是原来的文件。\n原因：%2")
                          .arg(QDir::toNativeSeparators(newFile), e.Message()));
            return std::nullopt;
        }
        DataMain().ConnectRec(newFile);
        AppState().CurrentRecFile = newFile;
        PushMru(newFile);
        return newFile;
    }
}

void DiscardNewRecFile(const QString& name, bool isNew) {
    if (!isNew)
        return;
    const QString file = NewFileFolder() + name;
    DeleteFolder(BaseOf(file));
    if (TDataMain* dm = TDataMain::Instance())
        dm->CloseRec();
    QFile::remove(file);
}

namespace {

class TCaseFiles : public ICaseFiles {
public:
    std::optional<QString> SaveNewRecFile(QString& name, bool& isNew) override {
        return ::SaveNewRecFile(name, isNew);
    }
    void DiscardNewRecFile(const QString& name, bool isNew) override { ::DiscardNewRecFile(name, isNew); }
    std::optional<QString> SaveRecFileAs(const QString& currentFile) override {
        return ::SaveRecFileAs(currentFile);
    }
};

// The documents window tells the case windows when it saved.
class TCaseNotifier : public IImpDocCaseNotifier {
public:
    void Notify(int message, int recId) override { TInSheetEditForm::PostCaseMessage(message, recId); }
};

} // namespace

// The one place where the libraries above hand their implementations down to the
// libraries below, at start-up. Item types that the configuration names by class
// (TInSheetItemType, TPrnSheetItemType, the documents' types) go into the data
// layer's registry by name, as layout classes go into the layout class registry;
// everything else is a service (platform/qxServices.h): an interface of the lower
// library, implemented above it.
//   sheets fields       IPhrasePicker, IDisplayFieldChooser, IPictureEditor (sheet
//                       windows), IImpDocRelation (documents), IDetailTransfer
//                       (detail import and export)
//   sheets controllers  IqxButtonActions (coordinates)
//   sheets windows      ICaseFiles (here), ICaseDocPanelFactory (documents)
//   data                TOrderDialog (documents)
//   documents           IImpDocCaseNotifier (here, for the case windows)
//   layout controls     the class TQXGISControl by name (coordinates)
void RegisterProgramClasses() {
    RegisterSheetClasses();
    RegisterSheetWindows();
    RegisterDocumentClasses();
    RegisterPrintingClasses();
    RegisterGisClasses();
    RegisterDetailIo();
    static TCaseFiles caseFiles;
    TService<ICaseFiles>::Set(&caseFiles);
    static TCaseNotifier caseNotifier;
    TService<IImpDocCaseNotifier>::Set(&caseNotifier);
}
