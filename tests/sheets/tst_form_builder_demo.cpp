#include "platform/utComponentStream.h"
#include "platform/utLayoutGraphics.h"
#include "qxTestSupport.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxPageControl.h"
#include "sheets/controls/utFormBuilder.h"

#include <QDir>
#include <QLabel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <functional>

// The demo configuration's sheet layouts, built offscreen as the filling window builds
// them: every control where the layout puts it, every field with its control, and a
// picture of each (in $QX_GRAB_DIR, or a folder under the temporary folder).
namespace {

QWidget* ParentOf(QWidget* w, QWidget* host) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == host || LayoutControl(p))
            return p;
    return nullptr;
}

// Position of a control in the client area of its layout parent.
QRect RectInParent(QWidget* w, QWidget* host) {
    QWidget* parent = ParentOf(w, host);
    TLayoutControl* pc = parent ? LayoutControl(parent) : nullptr;
    QWidget* area = pc ? pc->ClientArea() : parent;
    return QRect(w->mapTo(area, QPoint(0, 0)), w->size());
}

std::unique_ptr<QWidget> MakeHost() {
    auto host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("InSheetEditForm"));
    host->setFont(LayoutGraphics::DefaultLayoutFont());
    host->resize(680, 480);
    return host;
}

QString GrabDir() {
    const QString dir = qEnvironmentVariableIsSet("QX_GRAB_DIR")
                            ? qEnvironmentVariable("QX_GRAB_DIR")
                            : QDir::tempPath() + QStringLiteral("/qx_form_builder");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestFormBuilderDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void demoLayouts_data();
    void demoLayouts();

private:
    TTestProgramDir FProgram;
    QSqlDatabase FConfig;
};

void TestFormBuilderDemo::initTestCase() {
    QVERIFY(FProgram.IsValid());
    const QString error = FProgram.BuildConfig();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    FConfig = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("formbuilder"));
    FConfig.setDatabaseName(FProgram.File(QStringLiteral("ReportData.MDB")));
    QVERIFY(FConfig.open());
}

void TestFormBuilderDemo::demoLayouts_data() {
    QTest::addColumn<int>("sheetId");
    QSqlQuery q(FConfig);
    QVERIFY(q.exec(QStringLiteral("SELECT InSheetID FROM tcInSheet ORDER BY InSheetID")));
    while (q.next())
        QTest::newRow(qPrintable(q.value(0).toString())) << q.value(0).toInt();
}

void TestFormBuilderDemo::demoLayouts() {
    QFETCH(int, sheetId);
    QSqlQuery q(FConfig);
    q.prepare(QStringLiteral(
        "SELECT FormColor, Content, Script, NewSaveFlag FROM tcInSheetDesign WHERE InSheetID = ?"));
    q.addBindValue(sheetId);
    QVERIFY(q.exec());
    QVERIFY2(q.next(), "every demo sheet has a layout");
    const QByteArray content = q.value(1).toByteArray();
    const QByteArray script = q.value(2).toByteArray();
    const int mode = q.value(3).toInt();
    QVERIFY(ComponentStream::IsBinary(content));

    // The fields of the sheet, to check the controls name them the way binding finds them.
    QHash<int, QString> fieldNames;
    QHash<int, int> fieldSenior;
    QSqlQuery f(FConfig);
    f.prepare(
        QStringLiteral("SELECT InFieldID, InFieldName, SeniorInFieldID FROM tcInField WHERE InSheetID = ?"));
    f.addBindValue(sheetId);
    QVERIFY(f.exec());
    while (f.next()) {
        fieldNames.insert(f.value(0).toInt(), f.value(1).toString());
        fieldSenior.insert(f.value(0).toInt(), f.value(2).toInt());
    }

    auto host = MakeHost();
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, LayoutGraphics::ToQColor(q.value(0).toLongLong()));
    host->setPalette(palette);
    host->setAutoFillBackground(true);
    TFormBuilder builder(host.get(), sheetId);
    if (mode == 0)
        builder.LoadComponentSequence(content);
    else
        builder.LoadContainerStreams(content, script);
    QVERIFY2(builder.Errors().isEmpty(), qPrintable(builder.Errors().join(QLatin1Char('\n'))));
    host->show();

    // Every component is where the layout puts it.
    std::vector<TStreamComponent> roots = ComponentStream::ReadBinary(content);
    std::vector<const TStreamComponent*> all;
    std::function<void(const TStreamComponent&)> collect = [&](const TStreamComponent& c) {
        all.push_back(&c);
        for (const TStreamComponent& child : c.Children)
            collect(child);
    };
    for (const TStreamComponent& root : roots)
        collect(root);
    int checked = 0;
    QSet<int> boundFields;
    for (const TStreamComponent* c : all) {
        if (c->ClassName == QLatin1String("TDCScripter") || c->ClassName == QLatin1String("TScrollBox"))
            continue;
        QWidget* w = builder.FindControl(c->Name);
        QVERIFY2(w, qPrintable(c->Name));
        TLayoutControl* control = LayoutControl(w);
        const TStreamValue* align = c->Property(QStringLiteral("Align"));
        if (c->ClassName == QLatin1String("TTabSheet") || (align && align->Text != QLatin1String("alNone")))
            continue;
        const QRect expected(
            int(c->Property(QStringLiteral("Left"))->Int), int(c->Property(QStringLiteral("Top"))->Int),
            int(c->Property(QStringLiteral("Width"))->Int), int(c->Property(QStringLiteral("Height"))->Int));
        const QRect actual = RectInParent(w, host.get());
        const TStreamValue* autoSize = c->Property(QStringLiteral("AutoSize"));
        const TStreamValue* wordWrap = c->Property(QStringLiteral("WordWrap"));
        if (c->ClassName == QLatin1String("TLabel") && autoSize && !autoSize->ToBool(true) &&
            !(wordWrap && wordWrap->ToBool(false))) {
            // A fixed label keeps its box, grown around its middle line to the font.
            QCOMPARE(actual.left(), expected.left());
            QCOMPARE(actual.width(), expected.width());
            QVERIFY2(qAbs(actual.center().y() - expected.center().y()) <= 1, qPrintable(c->Name));
            QVERIFY(actual.height() >= expected.height());
        } else if (c->ClassName == QLatin1String("TLabel") && !(autoSize && !autoSize->ToBool(true))) {
            // Auto-sized labels fit their text: the aligned edge and the middle line stay.
            const TStreamValue* alignment = c->Property(QStringLiteral("Alignment"));
            if (alignment && alignment->Text == QLatin1String("taRightJustify"))
                QCOMPARE(actual.right(), expected.right());
            else
                QCOMPARE(actual.left(), expected.left());
            QVERIFY2(qAbs(actual.center().y() - expected.center().y()) <= 1, qPrintable(c->Name));
            QVERIFY2(actual.width() >=
                         QFontMetrics(w->font()).horizontalAdvance(qobject_cast<QLabel*>(w)->text()),
                     qPrintable(c->Name));
        } else {
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                        .arg(c->Name)
                                                        .arg(actual.x())
                                                        .arg(actual.y())
                                                        .arg(actual.width())
                                                        .arg(actual.height())));
        }
        ++checked;

        // Field controls carry the field's id in Tag and its column in DataField.
        if (control->HasDataSource() && control->Tag != 0 && control->Tag != 1) {
            QVERIFY2(fieldNames.contains(control->Tag), qPrintable(c->Name));
            boundFields.insert(control->Tag);
            const QString dataField = control->DataLink()->DataField;
            if (!dataField.isEmpty())
                QCOMPARE(dataField, fieldNames.value(control->Tag));
            if (auto* grid = qobject_cast<Layout::TDBGrid*>(w)) {
                for (const Layout::TDBGridColumn& column : grid->Columns) {
                    const int id = fieldNames.key(column.FieldName, 0);
                    QVERIFY2(id != 0 && fieldSenior.value(id) == control->Tag, qPrintable(column.FieldName));
                    boundFields.insert(id);
                }
            }
        }
    }
    QVERIFY(checked > 5);
    // Every field of the sheet has a control.
    for (auto it = fieldNames.cbegin(); it != fieldNames.cend(); ++it)
        QVERIFY2(boundFields.contains(it.key()), qPrintable(it.value()));

    const QString file = QStringLiteral("%1/layout_%2.png").arg(GrabDir()).arg(sheetId);
    QVERIFY(host->grab().save(file));
    qInfo("%s", qPrintable(file));
    // The other pages of page controls, one picture each.
    for (Layout::TPageControl* pages : host->findChildren<Layout::TPageControl*>()) {
        const QList<Layout::TTabSheet*> sheets = pages->Pages();
        for (qsizetype i = 1; i < sheets.size(); ++i) {
            pages->SetActivePage(sheets.at(i));
            QVERIFY(!sheets.at(i)->isHidden());
            const QString page = QStringLiteral("%1/layout_%2_%3.png")
                                     .arg(GrabDir())
                                     .arg(sheetId)
                                     .arg(sheets.at(i)->objectName());
            QVERIFY(host->grab().save(page));
            qInfo("%s", qPrintable(page));
        }
    }
}

QTEST_MAIN(TestFormBuilderDemo)
#include "tst_form_builder_demo.moc"
