// Checking and saving sheets of a demo case: the required-field and document-name
// messages, saving all sheets with one dialog for every problem, a save that fails
// half-way, and the versions of a versioned sheet.

#include "platform/qxPrompter.h"
#include "qxSheetCase.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utFileField.h"

#include <QFile>
#include <QUuid>

#include <QPlainTextEdit>
#include <QTest>

namespace {

QString FixtureDir() {
    return SourcePath(QStringLiteral("tests/sheets/data/sheet_ctrl"));
}

} // namespace

// Rows are put in by SQL before Open() when a test needs them loaded, and triggers stand in for a
// file that refuses to be written.
class TestSheetSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validation_data();
    void validation();
    void saveAllReportsEverySheetAndSavesNothing();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void replacedFileGoesOnlyWithAFinalSave();
    void failedWriteGoesToTheWindow_data();
    void failedWriteGoesToTheWindow();
    void versions();
    void modifiedVersionIsCheckedBeforeMoving();
    void deletingAMasterRowIsOneUnit();
};

// The first column holds the material rows as pairs of CLMC and YJMC, the second the exact text
// Validate must return. An empty text means the sheet passes.
void TestSheetSave::validation_data() {
    QTest::addColumn<QList<QStringList>>("rows"); // CLMC, YJMC per material row
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("表单[审核意见]的字段：“材料名称”不能为空");
    const QString duplicate = QStringLiteral("表单[审核意见]填写的要件名称有重复！");
    QTest::newRow("all filled in") << QList<QStringList>{{"身份证明", "甲"}, {"宗地图", "乙"}} << QString();
    // Reported once, however many rows lack it.
    QTest::newRow("third row empty")
        << QList<QStringList>{{"身份证明", "甲"}, {"宗地图", "乙"}, {"", "丙"}, {"", "丁"}} << empty;
    // Two pairs of equal names give one message: the check stops at the first.
    QTest::newRow("documents named twice")
        << QList<QStringList>{{"a", "乙"}, {"b", "甲"}, {"c", "乙"}, {"d", "甲"}} << duplicate;
    // Both names are blank and thus equal, but a blank YJMC is left out of the comparison.
    QTest::newRow("rows without a document name are no duplicates")
        << QList<QStringList>{{"a", ""}, {"b", ""}} << QString();
    // One sheet can give both messages: row 2 has no CLMC, and its YJMC repeats that of row 1.
    // They are joined by a line break, the empty field first.
    QTest::newRow("both") << QList<QStringList>{{"a", "甲"}, {"", "甲"}} << empty + u'\n' + duplicate;
}

void TestSheetSave::validation() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    TSheetCase c;
    QCOMPARE(c.Setup(2, {DemoDir(), FixtureDir()}), QString());
    // The materials hang under this opinion row through SeniorDetailNum 1. Its SHYJ is filled in
    // because that field is required too and would otherwise add a message of its own.
    c.Rec(QStringLiteral("insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '同意')"));
    int n = 0;
    for (const QStringList& row : rows) {
        ++n;
        TSqlStatement q(c.RecHandle(),
                        QStringLiteral("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, "
                                       "SeniorDetailNum, CLMC, FS, YJMC) values (1, ?, 1, ?, 1, ?)"));
        // Blank cells are bound as NULL, so the check meets a field without a value and not an
        // empty string.
        q.BindAll({n, row.at(0).isEmpty() ? QVariant() : QVariant(row.at(0)),
                   row.at(1).isEmpty() ? QVariant() : QVariant(row.at(1))});
        q.Run();
    }
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    // Makes sure the rows really were loaded; with none of them, the cases that expect no message
    // would pass for nothing.
    QCOMPARE(c.Rows(QStringLiteral("TBTDDJSHYJD20304"))->RecordCount(), int(rows.size()));
    // Validate only returns its text and opens no dialog, which is why this test needs no
    // prompter.
    QCOMPARE(sheet->Validate(), message);
}

void TestSheetSave::saveAllReportsEverySheetAndSavesNothing() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    QCOMPARE(c.Open(), 0);
    // 201 lacks its ID number, 204 a right holder's name; 206 is fine but changed too.
    TInSheet* application = c.Activate(201);
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("SQR"), QStringLiteral("张三"));
    TInSheet* holders = c.Activate(204);
    TDataSet* holderRows = c.Rows(QStringLiteral("tbTddjQlr"));
    QVERIFY(holderRows->Append());
    TSheetCase::Put(holderRows, QStringLiteral("ZJHM"), QStringLiteral("330106198001010011"));
    QVERIFY(holderRows->Post());
    QVERIFY(application->Modified() && holders->Modified());
    // The count is of changed sheets: 201 and 204.
    QCOMPARE(c.Ctrl->ModifiedCount(), 2);
    QVERIFY(prompter.Calls().isEmpty());

    // All sheets are checked before the first one is written. Otherwise a sheet without problems
    // could be stored while another is refused.
    QVERIFY(!c.Ctrl->SaveAllChecked());
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("表单[土地登记申请书]的字段：“证件号码”不能为空\n"
                                                          "表单[权利人]的字段：“权利人名称”不能为空")});
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Warning);
    // The row for the application is in the file already, with SQR still NULL; the name typed on
    // screen must not have reached it.
    QVERIFY(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).isNull());
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjQlr")), 0);
    QVERIFY(application->Modified() && holders->Modified());
    QCOMPARE(c.Ctrl->ModifiedCount(), 2);

    // Mended, everything goes in at once.
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("ZJHM"), QStringLiteral("A1"));
    // The appended row is still the current one, so this fills in the missing name there. It has
    // to be posted again before the save.
    TSheetCase::Put(holderRows, QStringLiteral("QLRMC"), QStringLiteral("张三"));
    QVERIFY(holderRows->Post());
    QVERIFY(c.Ctrl->SaveAllChecked());
    // Still the one dialog of the refused attempt: a save that succeeds says nothing.
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(c.RecValue(QStringLiteral("select SQR from tbTddjSqs where RecID = 1")).toString(),
             QStringLiteral("张三"));
    QCOMPARE(c.RecValue(QStringLiteral("select QLRMC from tbTddjQlr where RecID = 1")).toString(),
             QStringLiteral("张三"));
    QCOMPARE(c.Ctrl->ModifiedCount(), 0);

    // OnBeforeSaveAll may refuse before anything is checked.
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjSqs")), QStringLiteral("SQR"), QString());
    c.Ctrl->OnBeforeSaveAll = [] {
        return false;
    };
    QVERIFY(!c.Ctrl->SaveAllChecked());
    // A refusal by the hook is silent: SaveAllChecked returns false and the number of dialogs
    // stays at 1.
    QCOMPARE(prompter.Calls().size(), 1);
}

void TestSheetSave::failedSaveWritesNothing_data() {
    // Whichever of the sheet's two tables refuses, the other one keeps its old rows.
    QTest::addColumn<QString>("trigger");
    // Each text is the middle of a create trigger statement. The material row is new and so meets
    // an insert trigger, while the opinion row exists already and meets an update trigger.
    QTest::newRow("materials refuse") << "before insert on TBTDDJSHYJD20304";
    QTest::newRow("opinion refuses") << "before update on tbTddjShyj";
}

void TestSheetSave::failedSaveWritesNothing() {
    QFETCH(QString, trigger);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral("insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '初审')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    QVERIFY(prompter.Calls().isEmpty());
    // %1 takes the row's trigger clause. The text given to raise(abort) comes back as the
    // database's error, so it can be looked for in the message.
    c.Rec(
        QStringLiteral("create trigger refuse %1 begin select raise(abort, 'disk full'); end").arg(trigger));
    TSheetCase::Put(c.Rows(QStringLiteral("tbTddjShyj")), QStringLiteral("SHYJ"), QStringLiteral("同意"));
    TDataSet* materials = c.Rows(QStringLiteral("TBTDDJSHYJD20304"));
    QVERIFY(materials->Append());
    TSheetCase::Put(materials, QStringLiteral("CLMC"), QStringLiteral("身份证明"));
    QVERIFY(materials->Post());
    QVERIFY(sheet->Modified());

    const QString status = sheet->SaveChecked();
    QVERIFY(status.startsWith(QStringLiteral("表单[审核意见]保存失败：")));
    QVERIFY(status.contains(QStringLiteral("disk full")));
    // SaveChecked both shows the message and returns it. A caller that showed the returned text as
    // well would tell the clerk twice.
    QCOMPARE(prompter.Texts(), QStringList{status});
    QCOMPARE(prompter.Calls().at(0).Kind, TMsgKind::Error);
    // The sheet's two tables are written as one unit. When the materials refuse, the opinion must
    // still read as before, and when the opinion refuses, no material row may stay.
    QCOMPARE(c.RecValue(QStringLiteral("select SHYJ from tbTddjShyj where RecID = 1")).toString(),
             QStringLiteral("初审"));
    QCOMPARE(c.RecCount(QStringLiteral("TBTDDJSHYJD20304")), 0);
    QVERIFY(sheet->Modified());
    QCOMPARE(c.Ctrl->ModifiedCount(), 1);
    // The changes are still there, and go in once the table takes them.
    QCOMPARE(c.Rows(QStringLiteral("tbTddjShyj"))->FieldByName(QStringLiteral("SHYJ")).AsString(),
             QStringLiteral("同意"));
    QCOMPARE(materials->RecordCount(), 1);
    c.Rec(QStringLiteral("drop trigger refuse"));
    // CanLeave saves a changed sheet on the way out. With the trigger gone it succeeds without a
    // dialog, so the earlier failure cost none of the clerk's input.
    QVERIFY(sheet->CanLeave());
    QCOMPARE(prompter.Calls().size(), 1);
    QCOMPARE(c.RecValue(QStringLiteral("select SHYJ from tbTddjShyj where RecID = 1")).toString(),
             QStringLiteral("同意"));
    // The test never set SeniorDetailNum: the appended material was tied to opinion 1, its master
    // row, by the sheet's own data sets.
    QCOMPARE(
        c.RecValue(QStringLiteral("select CLMC from TBTDDJSHYJD20304 where SeniorDetailNum = 1")).toString(),
        QStringLiteral("身份证明"));
    QVERIFY(!sheet->Modified());
}

void TestSheetSave::replacedFileGoesOnlyWithAFinalSave() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(1), QString());
    // The new file goes to a temp folder that lies outside the case's own directory, so a unique
    // name keeps it apart from files of other runs.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString oldName = QStringLiteral("old_%1.txt").arg(tag);
    const QString newName = QStringLiteral("new_%1.txt").arg(tag);
    const QString folder = c.Dir.File(QStringLiteral("cases/2009-001"));
    QVERIFY(QDir().mkpath(folder));
    // True only if the one byte was written. The QFile closes when the lambda returns, so the file
    // is complete before the save needs it.
    auto write = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    QVERIFY(write(folder + u'/' + oldName));
    const QString temp = FileFieldTempFolder() + u'/' + newName;
    QVERIFY(write(temp));
    c.Rec(QStringLiteral("insert into tbJsydFjhd (RecID, SQFJ) values (1, '%1')").arg(oldName));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(105);
    auto* file = qobject_cast<TFileField*>(sheet->FindFieldByID(10510));
    QVERIFY(file);
    // The clerk chose another file for the field.
    auto choose = [&] {
        // Sets by hand what picking a file leaves behind: the name in the row and the state of the
        // field. OldStoredName tells a later save which file has been replaced.
        TSheetCase::Put(c.Rows(QStringLiteral("tbJsydFjhd")), QStringLiteral("SQFJ"), newName);
        file->StoredName = newName;
        file->OldStoredName = oldName;
        file->FileChanged = true;
    };
    choose();

    // Written as part of a larger transaction that is then undone: the row still names
    // the old file, which must still be there.
    {
        // The transaction is never committed, so leaving this block rolls it back together with
        // what WriteTables wrote inside it.
        TSqlTransaction outer(c.RecHandle());
        sheet->WriteTables();
    }
    QCOMPARE(c.RecValue(QStringLiteral("select SQFJ from tbJsydFjhd")).toString(), oldName);
    // Deleting a file can't be rolled back. Had WriteTables removed it at once, the restored row
    // would now name a file that is gone.
    QVERIFY(QFile::exists(folder + u'/' + oldName));

    // A save of its own is final: the replaced file goes.
    c.Ctrl->ReopenAll();
    // Reopening brought back the row with the old name, so the choice has to be made again before
    // the save.
    choose();
    QCOMPARE(sheet->SaveChecked(), QString());
    QCOMPARE(c.RecValue(QStringLiteral("select SQFJ from tbJsydFjhd")).toString(), newName);
    // The save copied the new file from the temp folder into the case's document folder. The temp
    // copy is removed by the test itself.
    QVERIFY(QFile::exists(folder + u'/' + newName));
    QVERIFY(!QFile::exists(folder + u'/' + oldName));
    QFile::remove(temp);
    QVERIFY(prompter.Calls().isEmpty());
}

void TestSheetSave::failedWriteGoesToTheWindow_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("reason");
    // The reason is what the message must contain, not all of it; the part naming the sheet is
    // checked separately.
    QTest::newRow("the case file") << "file"
                                   << "写入报件文件时出错。\n原因：disk full";
    QTest::newRow("the document folder") << "folder"
                                         << "不能复制到案卷的文件夹中";
}

// A save that the case file or its document folder refuses is handed to the window
// (which offers to save the case elsewhere) instead of ending in an error box.
void TestSheetSave::failedWriteGoesToTheWindow() {
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(1), QString());
    const QString name = QStringLiteral("new_%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString temp = FileFieldTempFolder() + u'/' + name;
    {
        // The inner block closes the file, so its byte is on disk before the save copies it.
        QFile f(temp);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    // SQFJ starts out NULL, so no old file is being replaced and OldStoredName can stay unset.
    // NULL is also what must be found after the failed save.
    c.Rec(QStringLiteral("insert into tbJsydFjhd (RecID) values (1)"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(105);
    QStringList handed;
    // With this handler set, a failed write is passed to it and no dialog opens. Without it, as in
    // failedSaveWritesNothing, the sheet shows an error box.
    sheet->OnWriteFailed = [&handed](TInSheet*, const QString& message) {
        handed << message;
    };
    auto* file = qobject_cast<TFileField*>(sheet->FindFieldByID(10510));
    QVERIFY(file);
    TSheetCase::Put(c.Rows(QStringLiteral("tbJsydFjhd")), QStringLiteral("SQFJ"), name);
    file->StoredName = name;
    file->FileChanged = true;
    if (refused == QLatin1String("file")) {
        c.Rec(QStringLiteral("create trigger refuse before update on tbJsydFjhd begin select raise(abort, "
                             "'disk full'); end"));
    } else {
        // A file stands where the case's document folder belongs.
        QFile blocker(c.Dir.File(QStringLiteral("cases/2009-001")));
        // Opening for writing creates a plain file of that name, so the folder can't be made there
        // and the copy fails, whatever rights the user running the test has.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString status = sheet->SaveChecked();
    QVERIFY2(status.startsWith(QStringLiteral("表单[")) && status.contains(reason), qPrintable(status));
    // The handler gets the same text that SaveChecked returns, and gets it once.
    QCOMPARE(handed, QStringList{status});
    QVERIFY(prompter.Calls().isEmpty());
    QVERIFY(sheet->Modified());
    // In the folder case too, the row must not name a document that was never copied into the
    // case.
    QVERIFY(c.RecValue(QStringLiteral("select SQFJ from tbJsydFjhd")).isNull());
    QFile::remove(temp);
}

void TestSheetSave::versions() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    // Version 2 was deleted; 3 is the newest.
    c.Rec(QStringLiteral(
        "insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '初审'), (1, 3, '复审')"));
    c.Rec(QStringLiteral("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, SeniorDetailNum, CLMC) values "
                         "(1, 1, 1, '身份证明'), (1, 2, 1, '宗地图'), (1, 3, 3, '测绘报告')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    TDataSet* versions = c.Rows(QStringLiteral("tbTddjShyj"));
    // These pointers are fetched once and used across all the moves below: GoToVersion repositions
    // the same data sets and does not replace them.
    TDataSet* materials = c.Rows(QStringLiteral("TBTDDJSHYJD20304"));
    auto* memo = c.Control<QPlainTextEdit>(203, QStringLiteral("mmSHYJ"));
    QVERIFY(memo);
    // The sheet opens on the highest version present, 3, which is the one that may be edited. Its
    // single material is the third row inserted above.
    QCOMPARE(versions->FieldByName(QStringLiteral("SHYJ")).AsString(), QStringLiteral("复审"));
    QVERIFY(sheet->IsEditable());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(materials->RecordCount(), 1);

    // An older version is shown read-only, with its own materials.
    QVERIFY(sheet->GoToVersion(1));
    QCOMPARE(versions->FieldByName(QStringLiteral("SHYJ")).AsString(), QStringLiteral("初审"));
    QCOMPARE(materials->RecordCount(), 2);
    QVERIFY(!sheet->IsEditable());
    // The lock has to reach the control as well as IsEditable, or the clerk could still type into
    // an old version.
    QVERIFY(memo->isReadOnly());

    // Version 2 is missing between 1 and 3. The move is refused with a message, and the sheet
    // stays on version 1 instead of going to a neighbour.
    QVERIFY(!sheet->GoToVersion(2));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("该版本已被删除！")});
    QCOMPARE(versions->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 1);

    // Back on the newest, it can be changed again.
    QVERIFY(sheet->GoToVersion(3));
    QVERIFY(sheet->IsEditable());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(materials->RecordCount(), 1);
    QCOMPARE(prompter.Calls().size(), 1);
}

void TestSheetSave::modifiedVersionIsCheckedBeforeMoving() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral(
        "insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '初审'), (1, 2, '复审')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    TDataSet* versions = c.Rows(QStringLiteral("tbTddjShyj"));
    // The required opinion emptied: the move is refused with the check's message.
    TSheetCase::Put(versions, QStringLiteral("SHYJ"), QString());
    QVERIFY(!sheet->GoToVersion(1));
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("表单[审核意见]的字段：“审核意见”不能为空")});
    // The refused move leaves the sheet on version 2 with its change still pending, so the clerk
    // can mend it on the spot.
    QCOMPARE(versions->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 2);
    QVERIFY(sheet->Modified());
    // Filled in, the version is saved before moving.
    TSheetCase::Put(versions, QStringLiteral("SHYJ"), QStringLiteral("同意"));
    QVERIFY(sheet->GoToVersion(1));
    QVERIFY(!sheet->Modified());
    // The query names version 2 because the sheet has moved on to 1: the text must be stored in
    // the row it was typed in, not in the one now shown.
    QCOMPARE(c.RecValue(QStringLiteral("select SHYJ from tbTddjShyj where DetailNum1 = 2")).toString(),
             QStringLiteral("同意"));
    QCOMPARE(prompter.Calls().size(), 1);
}

// The generated main and the moc code need just the class declaration, so the body of a declared
// test may still follow them.
QTEST_MAIN(TestSheetSave)
#include "tst_sheet_save.moc"

// A master row and its detail rows leave the file together: nothing is written by the
// delete itself (the clerk may still close without saving), and the sheet's save
// writes both in one transaction.
void TestSheetSave::deletingAMasterRowIsOneUnit() {
    TScriptedPrompter prompter;
    TSheetCase c;
    QCOMPARE(c.Setup(2), QString());
    c.Rec(QStringLiteral(
        "insert into tbTddjShyj (RecID, DetailNum1, SHYJ) values (1, 1, '初审'), (1, 3, '复审')"));
    c.Rec(QStringLiteral("insert into TBTDDJSHYJD20304 (RecID, DetailNum1, SeniorDetailNum, CLMC) values "
                         "(1, 1, 1, '身份证明'), (1, 2, 3, '宗地图'), (1, 3, 3, '测绘报告')"));
    QCOMPARE(c.Open(), 0);
    TInSheet* sheet = c.Activate(203);
    TDataSet* versions = c.Rows(QStringLiteral("tbTddjShyj"));
    QCOMPARE(versions->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 3);
    QCOMPARE(c.Rows(QStringLiteral("TBTDDJSHYJD20304"))->RecordCount(), 2);

    // This deletes version 3 in the open data set. Its two materials are to go with it, leaving
    // one of the three.
    QVERIFY(versions->Delete());
    QVERIFY(sheet->Modified());
    // Nothing reached the file yet: closing without saving keeps both.
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjShyj")), 2);
    QCOMPARE(c.RecCount(QStringLiteral("TBTDDJSHYJD20304")), 3);
    c.Ctrl->ReopenAll();
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjShyj")), 2);

    // Deleted again and saved, master and details go together.
    c.Activate(203);
    // The data set pointer is still good after ReopenAll, but its position is not relied on:
    // Last() goes to version 3, and the next check confirms it before the delete.
    versions->Last();
    QCOMPARE(versions->FieldByName(QStringLiteral("DetailNum1")).AsInteger(), 3);
    QVERIFY(versions->Delete());
    // A failing write keeps both.
    c.Rec(QStringLiteral("create trigger stop_master before delete on tbTddjShyj begin select raise(abort, "
                         "'locked'); end"));
    QVERIFY(sheet->SaveChecked().contains(QStringLiteral("locked")));
    QVERIFY(sheet->Modified());
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjShyj")), 2);
    // All three materials are still there although the refusal came from the master table, so no
    // detail delete outlives the failed save.
    QCOMPARE(c.RecCount(QStringLiteral("TBTDDJSHYJD20304")), 3);
    c.Rec(QStringLiteral("drop trigger stop_master"));
    // Drops the dialog of the failed save from the record. The delete itself is still pending, so
    // the next save writes it without repeating it.
    prompter.Clear();
    QCOMPARE(sheet->SaveChecked(), QString());
    QCOMPARE(c.RecCount(QStringLiteral("tbTddjShyj")), 1);
    QCOMPARE(c.RecCount(QStringLiteral("TBTDDJSHYJD20304")), 1);
    // What is left is the material of version 1, so the details were picked by their master's
    // number: of the three rows, the two with SeniorDetailNum 3 went.
    QCOMPARE(c.RecValue(QStringLiteral("select CLMC from TBTDDJSHYJD20304")).toString(),
             QStringLiteral("身份证明"));
}
