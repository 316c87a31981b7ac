#pragma once

// A program folder with the demo configuration and a new report-data file of the
// business "建设用地审批" (BizID 1) at <folder>/x/a.mdb, made the way the program makes
// one, opened through the data module and set as the current file.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "data/utSqlite.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxPrompter.h"
#include "qxTestSupport.h"
#include "shell/utRecFile.h"
#include "utConfigDbBuilder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Triggers a command as a click on its button does; a disabled one fails the test.
inline void Click(QAction* action) {
    QVERIFY(action);
    QVERIFY2(action->isEnabled(), qPrintable(action->objectName() + u' ' + action->text()));
    action->trigger();
}

class TDocCaseFixture {
public:
    TTestProgramDir Dir;
    std::unique_ptr<TDataMain> Dm;
    QString RecFolder; // <folder>/x
    QString RecFile;   // <folder>/x/a.mdb
    QString DocFolder; // <folder>/x/a

    QString Setup(int bizId = 1, const QString& alias = QStringLiteral("建设用地审批")) {
        if (QString error = Dir.CopyConfig(); !error.isEmpty())
            return error;
        AppState().ProgramDir = Dir.Path();
        Dm = std::make_unique<TDataMain>();
        Dm->ConnectMain(Dir.File(QStringLiteral("ReportData.MDB")));
        RecFolder = Dir.File(QStringLiteral("x"));
        QDir().mkpath(RecFolder);
        RecFile = RecFolder + QStringLiteral("/a.mdb");
        DocFolder = RecFolder + QStringLiteral("/a");
        BuildRecFile(bizId, alias, RecFile);
        AppState().CurrentRecFile = RecFile;
        return QString();
    }

    ~TDocCaseFixture() {
        AppState().CurrentRecFile.clear();
        Dm.reset();
    }

    TRecItem Item(qint64 rights = TRecItem::kAllRights) const {
        TRecItem item;
        item.RecID = 1;
        item.BizID = item.DocBizID = item.PrnBizID = 1;
        item.DispName = QStringLiteral("a.mdb");
        item.Rights = rights;
        return item;
    }

    sqlite3* MainH() const { return Sql::Handle(Dm->MainConn()); }
    sqlite3* RecH() const { return Sql::Handle(Dm->RecConn()); }
    void Rec(const QString& sql) const { Sql::Exec(RecH(), sql); }
    void Main(const QString& sql) const { Sql::Exec(MainH(), sql); }

    // The rows of a statement, columns joined by "|", rows by "\n".
    QString RecText(const QString& sql) const {
        TSqlStatement q(RecH(), sql);
        QStringList rows;
        while (q.Step()) {
            QStringList cols;
            for (int i = 0; i < q.ColumnCount(); ++i)
                cols << (q.IsNull(i) ? QStringLiteral("<null>") : q.Value(i).toString());
            rows << cols.join(u'|');
        }
        return rows.join(u'\n');
    }

    // A stored page: its row and its file in the document folder.
    void StorePage(int doc, int page, const QString& source, int contentId, const QByteArray& bytes) const {
        const QString name = QStringLiteral("R1_%1_%2_%3").arg(doc).arg(page).arg(source);
        TSqlStatement q(RecH(),
                        QStringLiteral("insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, "
                                       "ImpDocSaveType, ImpDocStorageLoc, ImpDocContentID) values (1, "
                                       "?1, ?2, 0, ?3, ?4)"));
        q.Bind(1, doc);
        q.Bind(2, page);
        q.Bind(3, QStringLiteral("a\\") + name);
        q.Bind(4, contentId);
        q.Run();
        WriteFile(DocFolder + u'/' + name, bytes);
    }

    void AddDocRow(int doc, const QString& name, int typeId = 0, const QString& guid = QString()) const {
        TSqlStatement q(RecH(),
                        QStringLiteral("insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName, "
                                       "ImpDocCount, DisplayOrder, RecordGUID) values (1, ?1, ?2, ?3, 1, "
                                       "?1, ?4)"));
        q.Bind(1, doc);
        q.Bind(2, typeId);
        q.Bind(3, name);
        q.Bind(4, guid.isEmpty() ? QVariant() : QVariant(guid));
        q.Run();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    static QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// What the work-set tests keep between init() and cleanup(): the case, the prompter,
// the work set under test and a folder of source files to add as pages.
class TWorkSetTestBase : public QObject {
protected:
    std::unique_ptr<TDocCaseFixture> F;
    std::unique_ptr<TScriptedPrompter> P;
    std::unique_ptr<TImpDocWorkSet> W;
    QTemporaryDir Sources;

    // A fresh case and prompter; empty on success.
    QString StartCase() {
        F = std::make_unique<TDocCaseFixture>();
        const QString error = F->Setup();
        P = std::make_unique<TScriptedPrompter>();
        return error;
    }
    void EndCase() {
        W.reset();
        P.reset();
        F.reset();
    }
    TImpDocWorkSet& OpenSet(qint64 rights = TRecItem::kAllRights) {
        W = std::make_unique<TImpDocWorkSet>(F->Item(rights), 1);
        const int result = W->Open();
        if (result != 0)
            qWarning("Open gave %d", result);
        return *W;
    }
    QString Source(const QString& name, const QByteArray& bytes = "page") {
        const QString path = Sources.filePath(name);
        TDocCaseFixture::WriteFile(path, bytes);
        return path;
    }
};
