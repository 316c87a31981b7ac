// The image adjustments: every operation on a known picture, and the commands of
// the documents window with their dialogs and input boxes, as a clerk uses them.

#include "documents/fmImpDoc.h"
#include "documents/fmImpDocImageDialogs.h"
#include "documents/fmImpDocImageEdit.h"
#include "documents/fmImpDocPages.h"
#include "documents/fmImpDocRel.h"
#include "documents/fmSortFormEx.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImageOps.h"
#include "documents/utImpDoc.h"
#include "qxDocCaseFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QtEndian>
#include <QtTest>
#include <filesystem>

namespace {

// 100 × 80: red on the left, blue on the right, a green square in the top-left corner.
QImage Known() {
    QImage image(100, 80, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 50, 80, QColor(200, 50, 50));
    p.fillRect(50, 0, 50, 80, QColor(50, 50, 200));
    p.fillRect(0, 0, 10, 10, QColor(0, 255, 0));
    p.end();
    return image;
}

bool Near(QRgb a, QColor b, int tolerance = 3) {
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

bool IsGreen(QRgb c) {
    return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> set;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            set.insert(rgb.pixel(x, y) & 0xffffff);
    return set;
}

bool AllGrey(const QImage& image) {
    const auto colours = Colours(image);
    return std::all_of(colours.begin(), colours.end(),
                       [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

using TCheck = std::function<bool(const QImage& before, const QImage& after)>;

TImageOp Make(TImageOpKind kind) {
    TImageOp op;
    op.Kind = kind;
    return op;
}

} // namespace

Q_DECLARE_METATYPE(TImageOp)
Q_DECLARE_METATYPE(TCheck)

class TestImageEdit : public TWorkSetTestBase {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDocumentWindows(); }
    void init() { QVERIFY2(StartCase().isEmpty(), "case"); }
    void cleanup() {
        Form.reset();
        EndCase();
    }

    void operations_data();
    void operations();
    void cropOutsideThePictureLeavesTheFile();
    void pcxPagesAreShown();

    void menuFollowsThePageShown();
    void cropDialog();
    void rotateByAnyAngle();
    void gammaRange();
    void resizeDialog();
    void formatToBlackAndWhiteSavedAsJpeg();
    void everyCommandMarksThePageAndTheSaveStoresIt();
    void viewShowsTheResultAndAChangedFileIsReadAgain();
    void fileRewrittenWithTheSameSizeAndTimeIsReadAgain();
    void sharpenShownFirstAtTheViewsSizeSavesTheWholePage();
    void commandsRightAfterPageChangesAndMenuOpenings();
    void pageShownIsReadEarly();
    void flickingThroughPagesThenACommand();
    void stoppedReadHoldsNothing_data();
    void stoppedReadHoldsNothing();
    void relationWindowEditsToo();

private:
    std::unique_ptr<TImpDocForm> Form;

    // The window on a case with one document "图", its row current.
    void OpenForm(qint64 rights = TRecItem::kAllRights) {
        Form = std::make_unique<TImpDocForm>(F->Item(rights), 1);
        Form->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(Form->Open(), 0);
        Form->resize(1000, 700);
        Form->show();
        Form->SelectRow(0);
    }
    // Adds the file as a page through "添加页" and waits for its picture.
    TImpDocPageArea* AddPage(const QString& path) {
        P->AnswerFiles({path});
        Form->Action(QStringLiteral("AddPageBtn"))->trigger();
        TImpDocPageArea* area = Form->PageArea();
        if (!QTest::qWaitFor([area] { return !area->ImageView()->Loading(); }))
            return nullptr;
        // What a test checks starts after the page is there.
        P->Clear();
        return area;
    }
    TImpDocPageArea* OpenWithPage(const QString& name, const QImage& picture, const char* format) {
        F->AddDocRow(1, QStringLiteral("图"));
        OpenForm();
        const QString path = Sources.filePath(name);
        if (!picture.save(path, format, 95))
            return nullptr;
        return AddPage(path);
    }
    QString ShownPath() const { return Form->PageArea()->ImageView()->FileName(); }
    QImage Shown() const { return QImage(ShownPath()); }
    QAction* Edit(const QString& name) const { return Form->PageArea()->ImageEdit()->Action(name); }
};

void TestImageEdit::operations_data() {
    QTest::addColumn<TImageOp>("op");
    QTest::addColumn<TCheck>("check");

    auto rotate = [](double angle) {
        TImageOp op = Make(TImageOpKind::Rotate);
        op.Angle = angle;
        return op;
    };
    QTest::newRow("90度") << rotate(90) << TCheck([](const QImage&, const QImage& a) {
        return a.size() == QSize(80, 100) && IsGreen(a.pixel(75, 5)) && !IsGreen(a.pixel(5, 5));
    });
    QTest::newRow("180度") << rotate(180) << TCheck([](const QImage&, const QImage& a) {
        return a.size() == QSize(100, 80) && IsGreen(a.pixel(95, 75));
    });
    QTest::newRow("270度") << rotate(270) << TCheck([](const QImage&, const QImage& a) {
        return a.size() == QSize(80, 100) && IsGreen(a.pixel(5, 95));
    });
    QTest::newRow("30.5度") << rotate(30.5) << TCheck([](const QImage&, const QImage& a) {
        // A wider canvas, its corners filled white.
        return a.width() > 100 && a.height() > 80 && Near(a.pixel(0, 0), Qt::white) &&
               Near(a.pixel(a.width() - 1, a.height() - 1), Qt::white);
    });
    QTest::newRow("水平") << Make(TImageOpKind::FlipHorz) << TCheck([](const QImage&, const QImage& a) {
        return IsGreen(a.pixel(95, 5)) && Near(a.pixel(5, 40), QColor(50, 50, 200));
    });
    QTest::newRow("垂直") << Make(TImageOpKind::FlipVert) << TCheck([](const QImage&, const QImage& a) {
        return IsGreen(a.pixel(5, 75)) && !IsGreen(a.pixel(5, 5));
    });
    QTest::newRow("底片") << Make(TImageOpKind::Negate) << TCheck([](const QImage&, const QImage& a) {
        return Near(a.pixel(30, 40), QColor(55, 205, 205)) && Near(a.pixel(5, 5), QColor(255, 0, 255));
    });
    TImageOp crop = Make(TImageOpKind::Crop);
    crop.Left = 10;
    crop.Right = 10;
    QTest::newRow("裁剪") << crop << TCheck([](const QImage&, const QImage& a) {
        return a.size() == QSize(80, 80) && Near(a.pixel(0, 5), QColor(200, 50, 50));
    });
    auto differsAtTheBorder = [](const QImage& b, const QImage& a) {
        // Flat areas keep their colour; the border between red and blue changes.
        return a.size() == b.size() && Near(a.pixel(25, 40), QColor(200, 50, 50), 6) &&
               (!Near(a.pixel(49, 40), QColor(200, 50, 50), 2) ||
                !Near(a.pixel(50, 40), QColor(50, 50, 200), 2));
    };
    QTest::newRow("清晰") << Make(TImageOpKind::Sharpen) << TCheck(differsAtTheBorder);
    QTest::newRow("柔化") << Make(TImageOpKind::Smooth) << TCheck(differsAtTheBorder);
    TImageOp brighter = Make(TImageOpKind::Brightness);
    brighter.Percent = 3;
    // Each primary scaled by 3 %: 200, 50, 50 become 206, 51.5, 51.5.
    QTest::newRow("亮度增强") << brighter << TCheck([](const QImage&, const QImage& a) {
        return Near(a.pixel(30, 40), QColor(206, 52, 52), 1) && Near(a.pixel(70, 40), QColor(52, 52, 206), 1);
    });
    TImageOp darker = brighter;
    darker.Percent = -3;
    QTest::newRow("亮度减弱") << darker << TCheck([](const QImage&, const QImage& a) {
        return Near(a.pixel(30, 40), QColor(194, 49, 49), 1);
    });
    TImageOp more = Make(TImageOpKind::Contrast);
    more.Increase = true;
    QTest::newRow("对比增强") << more << TCheck([](const QImage&, const QImage& a) {
        // Brightness spreads: the light red lighter, its distance to the dark channels wider.
        return qRed(a.pixel(30, 40)) > 205 && qRed(a.pixel(30, 40)) - qGreen(a.pixel(30, 40)) > 155;
    });
    TImageOp less = more;
    less.Increase = false;
    QTest::newRow("对比减弱") << less << TCheck([](const QImage&, const QImage& a) {
        return qRed(a.pixel(30, 40)) < 195 && qRed(a.pixel(30, 40)) - qGreen(a.pixel(30, 40)) < 145;
    });
    QTest::newRow("边缘") << Make(TImageOpKind::Edge) << TCheck([](const QImage&, const QImage& a) {
        // Nothing inside a flat area is an edge.
        return Near(a.pixel(30, 40), Qt::black, 10) && !Near(a.pixel(50, 40), Qt::black, 10);
    });
    TImageOp gamma = Make(TImageOpKind::Gamma);
    gamma.Gamma = 2.0;
    QTest::newRow("微调2.0") << gamma << TCheck([](const QImage& b, const QImage& a) {
        return qGreen(a.pixel(30, 40)) > qGreen(b.pixel(30, 40)) + 30;
    });
    QTest::newRow("浮雕") << Make(TImageOpKind::Emboss) << TCheck([](const QImage& b, const QImage& a) {
        return a.size() == b.size() && Colours(a) != Colours(b);
    });
    QTest::newRow("灰度") << Make(TImageOpKind::Grey) << TCheck([](const QImage&, const QImage& a) {
        return AllGrey(a) && qRed(a.pixel(30, 40)) > qRed(a.pixel(70, 40));
    });
    auto format = [](TImageFormat f, bool quantize, bool dither) {
        TImageOp op = Make(TImageOpKind::Format);
        op.Format = f;
        op.Quantize = quantize;
        op.Dither = dither;
        return op;
    };
    QTest::newRow("黑白") << format(TImageFormat::BlackWhite, false, false)
                          << TCheck([](const QImage&, const QImage& a) {
                                 const auto colours = Colours(a);
                                 return colours.size() == 2 && colours.contains(0) &&
                                        colours.contains(0xffffff);
                             });
    QTest::newRow("16级灰度 纹理化") << format(TImageFormat::Grey16, true, false)
                                     << TCheck([](const QImage&, const QImage& a) {
                                            return AllGrey(a) && Colours(a).size() <= 16 &&
                                                   Colours(a).size() > 1;
                                        });
    QTest::newRow("256级灰度") << format(TImageFormat::Grey256, false, false)
                               << TCheck([](const QImage&, const QImage& a) { return AllGrey(a); });
    QTest::newRow("16色 量子化") << format(TImageFormat::Colour16, false, true)
                                 << TCheck([](const QImage&, const QImage& a) {
                                        return Colours(a).size() <= 16 && !AllGrey(a);
                                    });
    QTest::newRow("256色 纹理化 量子化")
        << format(TImageFormat::Colour256, true, true) << TCheck([](const QImage&, const QImage& a) {
               return Colours(a).size() <= 256 && IsGreen(a.pixel(5, 5));
           });
    QTest::newRow("24位") << format(TImageFormat::TrueColour, false, false)
                          << TCheck(
                                 [](const QImage& b, const QImage& a) { return Colours(a) == Colours(b); });
    TImageOp resize = Make(TImageOpKind::Resize);
    resize.Width = 50;
    resize.Height = 30;
    QTest::newRow("调整尺寸") << resize << TCheck([](const QImage&, const QImage& a) {
        return a.size() == QSize(50, 30) && IsGreen(a.pixel(2, 2));
    });
}

void TestImageEdit::operations() {
    QFETCH(TImageOp, op);
    QFETCH(TCheck, check);
    const QString path = Sources.filePath(QStringLiteral("known.png"));
    const QImage before = Known();
    QVERIFY(before.save(path, "PNG"));
    QCOMPARE(ImageOps::ApplyToFile(path, op), TImageOpResult::Changed);
    const QImage after(path);
    QVERIFY(!after.isNull());
    QVERIFY2(check(before, after.convertToFormat(QImage::Format_RGB32)),
             qPrintable(QStringLiteral("%1×%2").arg(after.width()).arg(after.height())));
    // Nothing is left beside the page.
    QCOMPARE(QDir(Sources.path()).entryList(QDir::Files), QStringList{QStringLiteral("known.png")});
}

void TestImageEdit::cropOutsideThePictureLeavesTheFile() {
    const QString path = Sources.filePath(QStringLiteral("known.png"));
    QVERIFY(Known().save(path, "PNG"));
    const QByteArray before = TDocCaseFixture::ReadFile(path);
    TImageOp op = Make(TImageOpKind::Crop);
    op.Top = 40;
    op.Bottom = 40;
    QCOMPARE(ImageOps::ApplyToFile(path, op), TImageOpResult::CropTooLarge);
    op.Top = op.Bottom = 0;
    QCOMPARE(ImageOps::ApplyToFile(path, op), TImageOpResult::Unchanged);
    QCOMPARE(TDocCaseFixture::ReadFile(path), before);
    QVERIFY(ImageOps::CropFits(100, 80, 10, 0, 10, 0));
    QVERIFY(!ImageOps::CropFits(100, 80, 50, 0, 50, 0));
    QVERIFY(ImageOps::CropFits(100, 80, 49, 0, 50, 0));
}

void TestImageEdit::pcxPagesAreShown() {
    // Qt has no PCX reader: the image library writes one here and the view shows it.
    const QString png = Sources.filePath(QStringLiteral("k.png"));
    QVERIFY(Known().save(png, "PNG"));
    TImageOp op = Make(TImageOpKind::FlipHorz);
    QCOMPARE(ImageOps::ApplyToFile(png, op), TImageOpResult::Changed);
    const QString pcx = Sources.filePath(QStringLiteral("k.pcx"));
    QVERIFY(QFile::copy(png, pcx));
    // The copy is a PNG under the PCX name; a flip writes it back as a real PCX.
    QCOMPARE(ImageOps::ApplyToFile(pcx, op), TImageOpResult::Changed);
    QVERIFY(TDocCaseFixture::ReadFile(pcx).startsWith('\x0a'));
    QCOMPARE(ImageOps::PingSize(pcx), QSize(100, 80));
    const QImage read = ImageOps::ReadImage(pcx);
    QVERIFY(IsGreen(read.pixel(5, 5)));
    // A TGA file has no mark of its format in its bytes: its name tells it.
    const QString tga = Sources.filePath(QStringLiteral("k.tga"));
    QVERIFY(QFile::copy(png, tga));
    QCOMPARE(ImageOps::ApplyToFile(tga, op), TImageOpResult::Changed);
    QVERIFY(!TDocCaseFixture::ReadFile(tga).startsWith("\x89PNG"));
    QCOMPARE(ImageOps::ApplyToFile(tga, op), TImageOpResult::Changed);
    QVERIFY(IsGreen(ImageOps::ReadImage(tga).pixel(95, 5)));

    F->AddDocRow(1, QStringLiteral("图"));
    OpenForm();
    TImpDocPageArea* area = AddPage(pcx);
    QVERIFY(area);
    QCOMPARE(area->CurrentViewer(), static_cast<QWidget*>(area->ImageView()));
    QCOMPARE(area->ImageView()->PictureSize(), QSize(100, 80));
    QTRY_VERIFY(!area->ImageView()->Loading());
    QVERIFY(IsGreen(area->ImageView()->Decoded().pixel(2, 2)));
    QVERIFY(area->ImageEdit()->IsEnabled());
}

void TestImageEdit::menuFollowsThePageShown() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.jpg"), Known(), "JPEG");
    QVERIFY(area);
    QMenu* menu = Form->findChild<QMenu*>(QStringLiteral("ImageEditMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("图像编辑"));
    QVERIFY(menu->isEnabled());
    QVERIFY(!menu->menuAction()->property("qxNotBuilt").toBool());
    // A page that is no picture leaves the menu disabled.
    const QString text = Source(QStringLiteral("说明.txt"), "text");
    P->AnswerFiles({text});
    Click(Form->Action(QStringLiteral("AddPageBtn")));
    QCOMPARE(area->CurrentViewer(), static_cast<QWidget*>(area->IconView()));
    QVERIFY(!menu->isEnabled());
    QVERIFY(!Edit(QStringLiteral("Rotate90Btn"))->isEnabled());
    Click(Form->Action(QStringLiteral("FirstBtn")));
    QVERIFY(menu->isEnabled());

    // A read-only case shows the picture and never edits it.
    QVERIFY(Form->SaveDocuments());
    Form.reset();
    OpenForm(0);
    QCOMPARE(Form->PageArea()->CurrentViewer(), static_cast<QWidget*>(Form->PageArea()->ImageView()));
    QVERIFY(!Form->findChild<QMenu*>(QStringLiteral("ImageEditMenu"))->isEnabled());
}

void TestImageEdit::cropDialog() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.jpg"), Known(), "JPEG");
    QVERIFY(area);
    QStringList seen;
    WhenModalShows<TImpDocCropForm>([&](TImpDocCropForm& form) {
        SaveShot(&form, QStringLiteral("crop_form"));
        seen << form.windowTitle();
        // Letters are not taken; the margins are typed.
        form.LeftEdit()->selectAll();
        QTest::keyClicks(form.LeftEdit(), QStringLiteral("1x0"));
        seen << form.LeftEdit()->text();
        form.RightEdit()->selectAll();
        QTest::keyClicks(form.RightEdit(), QStringLiteral("10"));
        // An empty margin is refused and the dialog stays.
        form.TopEdit()->clear();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
        seen << (form.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        QTest::keyClicks(form.TopEdit(), QStringLiteral("0"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    Click(Edit(QStringLiteral("CropBtn")));
    SaveShot(Form.get(), QStringLiteral("cropped_page"));
    QCOMPARE(seen, QStringList({QStringLiteral("裁剪"), QStringLiteral("10"), QStringLiteral("open")}));
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("输入值不合法！")});
    QCOMPARE(Shown().size(), QSize(80, 80));
    QCOMPARE(area->ImageView()->PictureSize(), QSize(80, 80));

    // Top 40 and bottom 40 of the 80 rows leave nothing.
    P->Clear();
    WhenModalShows<TImpDocCropForm>([](TImpDocCropForm& form) {
        form.TopEdit()->selectAll();
        QTest::keyClicks(form.TopEdit(), QStringLiteral("40"));
        form.BottomEdit()->selectAll();
        QTest::keyClicks(form.BottomEdit(), QStringLiteral("40"));
        QTest::keyClick(form.BottomEdit(), Qt::Key_Return);
    });
    Click(Edit(QStringLiteral("CropBtn")));
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("输入的值过大！")});
    QCOMPARE(P->Calls().at(0).Kind, TMsgKind::Warning);
    QCOMPARE(Shown().size(), QSize(80, 80));
}

void TestImageEdit::rotateByAnyAngle() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.jpg"), Known(), "JPEG");
    QVERIFY(area);
    const QByteArray before = TDocCaseFixture::ReadFile(ShownPath());
    P->AnswerText(QStringLiteral("abc"));
    Click(Edit(QStringLiteral("RotateAnyBtn")));
    QCOMPARE(P->Calls().at(0).What, QStringLiteral("input"));
    QCOMPARE(P->Calls().at(0).Caption, QStringLiteral("旋转"));
    QCOMPARE(P->Calls().at(0).Text, QStringLiteral("旋转角度"));
    QCOMPARE(P->Calls().at(1).Text, QStringLiteral("输入的角度值非法"));
    QCOMPARE(TDocCaseFixture::ReadFile(ShownPath()), before);
    QVERIFY(Form->WorkSet()->Modified()); // the new page itself

    P->AnswerText(QStringLiteral("30.5"));
    Click(Edit(QStringLiteral("RotateAnyBtn")));
    QTRY_VERIFY(!area->ImageView()->Loading());
    // 100 × 80 turned by 30.5°: cos 30.5° · 100 + sin 30.5° · 80 wide.
    const QSize size = Shown().size();
    QVERIFY2(qAbs(size.width() - 127) <= 2 && qAbs(size.height() - 120) <= 2,
             qPrintable(QStringLiteral("%1×%2").arg(size.width()).arg(size.height())));
    QCOMPARE(P->Unanswered(), 0);
}

void TestImageEdit::gammaRange() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.png"), Known(), "PNG");
    QVERIFY(area);
    const int green = qGreen(Shown().pixel(30, 40));
    // 0.09 and 7.01 ask again with the text typed; 7.0 is taken.
    P->AnswerText(QStringLiteral("0.09"));
    P->AnswerText(QStringLiteral("7.01"));
    P->AnswerText(QStringLiteral("7.0"));
    Click(Edit(QStringLiteral("GammaBtn")));
    QStringList asked;
    for (const auto& call : P->Calls())
        asked << call.What + u':' + (call.What == u"input" ? call.Caption + u'|' + call.Text : call.Text);
    QCOMPARE(asked, QStringList({QStringLiteral("input:微调|微调大小(0.1 - 7.0)"),
                                 QStringLiteral("message:输入的值必须在0.1到7.0之间！"),
                                 QStringLiteral("input:微调|微调大小(0.1 - 7.0)"),
                                 QStringLiteral("message:输入的值必须在0.1到7.0之间！"),
                                 QStringLiteral("input:微调|微调大小(0.1 - 7.0)")}));
    // Each box again shows what was typed last.
    QCOMPARE(P->Calls().at(0).Dialog.FileName, QStringLiteral("1.0"));
    QCOMPARE(P->Calls().at(2).Dialog.FileName, QStringLiteral("0.09"));
    QCOMPARE(P->Calls().at(4).Dialog.FileName, QStringLiteral("7.01"));
    const int brighter = qGreen(Shown().pixel(30, 40));
    QVERIFY2(brighter > green + 50, qPrintable(QString::number(brighter)));

    // 0.1 is taken too; a cancelled box changes nothing.
    P->Clear();
    P->AnswerText(QStringLiteral("0.1"));
    Click(Edit(QStringLiteral("GammaBtn")));
    QVERIFY(qGreen(Shown().pixel(30, 40)) < brighter);
    const QByteArray now = TDocCaseFixture::ReadFile(ShownPath());
    P->AnswerCancel();
    Click(Edit(QStringLiteral("GammaBtn")));
    QCOMPARE(TDocCaseFixture::ReadFile(ShownPath()), now);
    QCOMPARE(P->Unanswered(), 0);
}

void TestImageEdit::resizeDialog() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.png"), Known(), "PNG");
    QVERIFY(area);
    QStringList seen;
    WhenModalShows<TImpDocResizeForm>([&](TImpDocResizeForm& form) {
        SaveShot(&form, QStringLiteral("resize_form"));
        seen << form.windowTitle() << form.WidthEdit()->text() << form.HeightEdit()->text();
        QLineEdit* width = form.WidthEdit()->findChild<QLineEdit*>();
        width->selectAll();
        QTest::keyClicks(form.WidthEdit(), QStringLiteral("2500"));
        // The warning came and the opening width is back, the caret at its end.
        seen << form.WidthEdit()->text() << QString::number(width->cursorPosition());
        // A fifth digit is not taken.
        QTest::keyClicks(form.WidthEdit(), QStringLiteral("12"));
        seen << form.WidthEdit()->text();
        width->selectAll();
        QTest::keyClicks(form.WidthEdit(), QStringLiteral("60"));
        QLineEdit* height = form.HeightEdit()->findChild<QLineEdit*>();
        height->selectAll();
        QTest::keyClicks(form.HeightEdit(), QStringLiteral("30"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    Click(Edit(QStringLiteral("ResizeBtn")));
    QCOMPARE(seen, QStringList({QStringLiteral("调整尺寸"), QStringLiteral("100"), QStringLiteral("80"),
                                QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("1001")}));
    QCOMPARE(P->Texts(), QStringList{QStringLiteral("输入值不能超过2000！")});
    QCOMPARE(Shown().size(), QSize(60, 30));

    // Cancel changes nothing.
    const QByteArray now = TDocCaseFixture::ReadFile(ShownPath());
    WhenModalShows<TImpDocResizeForm>([](TImpDocResizeForm& form) { form.reject(); });
    Click(Edit(QStringLiteral("ResizeBtn")));
    QCOMPARE(TDocCaseFixture::ReadFile(ShownPath()), now);
}

void TestImageEdit::formatToBlackAndWhiteSavedAsJpeg() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.jpg"), Known(), "JPEG");
    QVERIFY(area);
    QVERIFY(Form->SaveDocuments());
    int opened = -1;
    WhenModalShows<TImpDocFrmtForm>([&](TImpDocFrmtForm& form) {
        SaveShot(&form, QStringLiteral("format_form"));
        opened = form.Format();
        QVERIFY(!form.QCheck()->isChecked() && !form.DCheck()->isChecked());
        QCOMPARE(form.QCheck()->text(), QStringLiteral("纹理化"));
        QCOMPARE(form.DCheck()->text(), QStringLiteral("量子化"));
        // A click on the item's circle.
        QAbstractButton* blackWhite = form.ImageGroup()->button(0);
        QTest::mouseClick(blackWhite, Qt::LeftButton, {}, QPoint(6, blackWhite->height() / 2));
        QCOMPARE(form.Format(), 0);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    Click(Edit(QStringLiteral("FormatBtn")));
    QCOMPARE(opened, 5); // a colour JPEG is 24-bit
    QCOMPARE(P->Texts(), QStringList());
    const QImage bw = Shown();
    QVERIFY(!bw.isNull());
    QCOMPARE(TDocCaseFixture::ReadFile(ShownPath()).left(2), QByteArray("\xff\xd8"));
    QVERIFY(AllGrey(bw) || bw.isGrayscale());
    // Red (200, 50, 50) is dark and blue too: black; the green square light: white.
    QVERIFY(qGray(bw.pixel(30, 40)) < 40);
    QVERIFY(qGray(bw.pixel(4, 4)) > 215);
    QVERIFY(Form->WorkSet()->Modified());
    QVERIFY(Form->SaveDocuments());
    QCOMPARE(TDocCaseFixture::ReadFile(F->DocFolder + QStringLiteral("/R1_1_1_p.jpg")),
             TDocCaseFixture::ReadFile(ShownPath()));

    // The dialog opens on the format the page has now.
    WhenModalShows<TImpDocFrmtForm>([&](TImpDocFrmtForm& form) {
        opened = form.Format();
        form.reject();
    });
    Click(Edit(QStringLiteral("FormatBtn")));
    QVERIFY2(opened == 0 || opened == 1 || opened == 2, qPrintable(QString::number(opened)));
    QVERIFY(!Form->WorkSet()->Modified());
}

void TestImageEdit::everyCommandMarksThePageAndTheSaveStoresIt() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.png"), Known(), "PNG");
    QVERIFY(area);
    QVERIFY(Form->SaveDocuments());
    const QString stored = F->DocFolder + QStringLiteral("/R1_1_1_p.png");
    for (const char* name : {"Rotate90Btn", "Rotate180Btn", "Rotate270Btn", "FlipHorzBtn", "FlipVertBtn",
                             "NegativeBtn", "SharpenBtn", "SmoothBtn", "BrightUpBtn", "BrightDownBtn",
                             "ContrastUpBtn", "ContrastDownBtn", "EdgeBtn", "EmbossBtn", "GreyBtn"}) {
        const QByteArray before = TDocCaseFixture::ReadFile(stored);
        QVERIFY(!Form->WorkSet()->Modified());
        QVERIFY(!Form->Action(QStringLiteral("SaveBtn"))->isEnabled());
        QSignalSpy applied(area->ImageEdit(), &TImpDocImageEdit::Applied);
        Click(Edit(QString::fromLatin1(name)));
        QCOMPARE(applied.size(), 1);
        QVERIFY2(TDocCaseFixture::ReadFile(ShownPath()) != before, name);
        QVERIFY2(Form->WorkSet()->Modified(), name);
        QVERIFY(Form->Action(QStringLiteral("SaveBtn"))->isEnabled());
        QCOMPARE(area->CurrentViewer(), static_cast<QWidget*>(area->ImageView()));
        QVERIFY(Form->SaveDocuments());
        QCOMPARE(TDocCaseFixture::ReadFile(stored), TDocCaseFixture::ReadFile(ShownPath()));
    }
    QCOMPARE(P->Texts(), QStringList());
    // The edited page got a new content id at each save.
    QCOMPARE(F->RecText("select ImpDocContentID from toRecImpDocPage"), QStringLiteral("16"));
}

void TestImageEdit::viewShowsTheResultAndAChangedFileIsReadAgain() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.png"), Known(), "PNG");
    QVERIFY(area);
    TImpDocImageView* view = area->ImageView();
    // The menu opened: the picture is read while the clerk chooses.
    QMenu* menu = Form->findChild<QMenu*>(QStringLiteral("ImageEditMenu"));
    QVERIFY(menu);
    Q_EMIT menu->aboutToShow();
    Click(Edit(QStringLiteral("NegativeBtn")));
    // The view draws the result as the command ends, without decoding the file again.
    QVERIFY(!view->Loading());
    QVERIFY(Near(view->Decoded().pixel(view->Decoded().width() / 4, view->Decoded().height() / 2),
                 QColor(55, 205, 205), 4));
    QVERIFY(Near(Shown().pixel(30, 40), QColor(55, 205, 205)));
    // The page list refilled, the page shown again: still drawn from the same picture.
    area->ShowPage(1);
    QVERIFY(!view->Loading());
    QCOMPARE(view->PictureSize(), QSize(100, 80));

    // Something else writes the working copy (an outside program the clerk opened it
    // with): the next command works on what the file holds now.
    QImage green(60, 40, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    QVERIFY(green.save(ShownPath(), "PNG"));
    QFile file(ShownPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    Click(Edit(QStringLiteral("FlipHorzBtn")));
    QCOMPARE(Shown().size(), QSize(60, 40));
    QVERIFY(IsGreen(Shown().pixel(5, 5)));
    QCOMPARE(view->PictureSize(), QSize(60, 40));
    QVERIFY(IsGreen(view->Decoded().pixel(2, 2)));
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::fileRewrittenWithTheSameSizeAndTimeIsReadAgain() {
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("p.bmp"), Known(), "BMP");
    QVERIFY(area);
    Click(Edit(QStringLiteral("NegativeBtn")));
    QVERIFY(Near(Shown().pixel(30, 40), QColor(55, 205, 205)));
    // Another program paints the page green in place within the same tick of the file
    // system's clock: the same length and the same modification time. The page is an
    // uncompressed 24-bit BMP, its lines of 300 bytes from the offset in its header.
    const std::string name = QFile::encodeName(ShownPath()).toStdString();
    const auto time = std::filesystem::last_write_time(name);
    {
        QFile file(ShownPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(54);
        QCOMPARE(header.left(2), QByteArray("BM"));
        const qint64 offset = qFromLittleEndian<quint32>(header.constData() + 10);
        QCOMPARE(file.size() - offset, qint64(100 * 80 * 3));
        QVERIFY(file.seek(offset));
        QVERIFY(file.write(QByteArray("\x00\xff\x00", 3).repeated(100 * 80)) == 100 * 80 * 3);
    }
    std::filesystem::last_write_time(name, time);
    Click(Edit(QStringLiteral("FlipHorzBtn")));
    // The flip worked on the green page, not on the negative kept from before.
    QVERIFY(IsGreen(Shown().pixel(30, 40)));
    QVERIFY(IsGreen(area->ImageView()->Decoded().pixel(2, 2)));
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::sharpenShownFirstAtTheViewsSizeSavesTheWholePage() {
    // A page many times the view's size: the view draws the sharpened copy of its own
    // size first, and the page saved is the whole page sharpened, as without that.
    const QImage big = Known().scaled(1600, 1280);
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("big.png"), big, "PNG");
    QVERIFY(area);
    const QString reference = Sources.filePath(QStringLiteral("reference.png"));
    QVERIFY(QFile::copy(ShownPath(), reference));
    QCOMPARE(ImageOps::ApplyToFile(reference, Make(TImageOpKind::Sharpen)), TImageOpResult::Changed);
    Click(Edit(QStringLiteral("SharpenBtn")));
    TImpDocImageView* view = area->ImageView();
    QVERIFY(!view->Loading());
    QCOMPARE(view->PictureSize(), QSize(1600, 1280));
    QVERIFY(view->Decoded().width() < 1600);
    QVERIFY(Near(view->Decoded().pixel(view->Decoded().width() / 4, view->Decoded().height() / 2),
                 QColor(200, 50, 50), 6));
    QCOMPARE(Shown().convertToFormat(QImage::Format_RGB32),
             QImage(reference).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::commandsRightAfterPageChangesAndMenuOpenings() {
    // Each page shown, the menu opened and a command given at once, as fast as a clerk's
    // shortcut keys: the early read, the letting go of another page's picture and the
    // command all meet. Every command must turn exactly its page.
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("a.png"), Known(), "PNG");
    QVERIFY(area);
    QVERIFY(AddPage(Sources.filePath(QStringLiteral("a.png"))));
    QMenu* menu = Form->findChild<QMenu*>(QStringLiteral("ImageEditMenu"));
    QVERIFY(menu);
    QSize expected[2] = {QSize(100, 80), QSize(100, 80)};
    for (int round = 0; round < 12; ++round) {
        const int page = round % 2;
        area->ShowPage(page + 1);
        if (round % 3 != 2)
            Q_EMIT menu->aboutToShow();
        Click(Edit(QStringLiteral("Rotate90Btn")));
        expected[page].transpose();
        QCOMPARE(Shown().size(), expected[page]);
        QCOMPARE(area->ImageView()->PictureSize(), expected[page]);
    }
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::pageShownIsReadEarly() {
    // A page shown for a moment is read in the background, without the menu opened:
    // a command by its shortcut key finds it ready. Another page shown takes its place.
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("a.png"), Known(), "PNG");
    QVERIFY(area);
    QVERIFY(Known().scaled(60, 40).save(Sources.filePath(QStringLiteral("b.png")), "PNG"));
    QVERIFY(AddPage(Sources.filePath(QStringLiteral("b.png"))));
    TImpDocImageEdit* edit = area->ImageEdit();
    area->ShowPage(1);
    const QString first = ShownPath();
    QTRY_COMPARE(edit->HeldPicture(), first);
    area->ShowPage(2);
    const QString second = ShownPath();
    QVERIFY(second != first);
    QTRY_COMPARE(edit->HeldPicture(), second);
    Click(Edit(QStringLiteral("Rotate90Btn")));
    QCOMPARE(QImage(second).size(), QSize(40, 60));
    QCOMPARE(QImage(first).size(), QSize(100, 80));
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::flickingThroughPagesThenACommand() {
    // The clerk runs through the pages, resting on some for about as long as an early
    // read takes to start or to get going, and gives a command on the page where it
    // stops: early reads started, stopped and started again meet the command, which
    // must turn exactly the page shown.
    TImpDocPageArea* area = OpenWithPage(QStringLiteral("a.png"), Known().scaled(800, 640), "PNG");
    QVERIFY(area);
    QVERIFY(AddPage(Sources.filePath(QStringLiteral("a.png"))));
    QVERIFY(AddPage(Sources.filePath(QStringLiteral("a.png"))));
    QSize expected[3] = {QSize(800, 640), QSize(800, 640), QSize(800, 640)};
    const int rests[] = {0, 5, TImpDocImageEdit::kSettleMs, TImpDocImageEdit::kSettleMs + 15, 2};
    for (int round = 0; round < 10; ++round) {
        for (int step = 0; step < 4; ++step) {
            area->ShowPage((round + step) % 3 + 1);
            QTest::qWait(rests[(round + step) % 5]);
        }
        const int page = (round + 3) % 3;
        area->ShowPage(page + 1);
        Click(Edit(QStringLiteral("Rotate90Btn")));
        expected[page].transpose();
        for (int i = 0; i < 3; ++i) {
            area->ShowPage(i + 1);
            QCOMPARE(area->ImageView()->PictureSize(), expected[i]);
            QCOMPARE(Shown().size(), expected[i]);
        }
    }
    // Once the clerk rests on a page, its picture is the one held.
    area->ShowPage(2);
    QTRY_COMPARE(area->ImageEdit()->HeldPicture(), ShownPath());
    QCOMPARE(P->Texts(), QStringList());
}

void TestImageEdit::stoppedReadHoldsNothing_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG") << QStringLiteral("JPEG");
    QTest::newRow("PNG") << QStringLiteral("PNG");
    QTest::newRow("BMP") << QStringLiteral("BMP");
}

void TestImageEdit::stoppedReadHoldsNothing() {
    // A read asked to stop (another page shown) leaves nothing held, whatever the
    // decoder managed; the next read without a stop has the picture.
    QFETCH(QString, format);
    const QString path = Sources.filePath(QStringLiteral("p.") + format.toLower());
    QVERIFY(Known().scaled(1200, 960).save(path, format.toLatin1().constData()));
    TImageEditBuffer buffer;
    std::atomic<bool> stop{true};
    QVERIFY_THROWS_EXCEPTION(EImageStopped, buffer.Load(path, &stop));
    QCOMPARE(buffer.Path(), QString());
    QCOMPARE(buffer.Size(), QSize());
    stop.store(false);
    buffer.Load(path, &stop);
    QCOMPARE(buffer.Size(), QSize(1200, 960));
    // The picture kept is no longer tied to the flag: an operation on it is not stopped.
    stop.store(true);
    QCOMPARE(buffer.Apply(path, Make(TImageOpKind::Sharpen)), TImageOpResult::Changed);
    buffer.Save();
    QCOMPARE(QImage(path).size(), QSize(1200, 960));
}

void TestImageEdit::relationWindowEditsToo() {
    F->AddDocRow(2, QStringLiteral("宗地图"));
    TImpDocRelForm form(F->Item(), 1);
    form.SetDocument(2, -1, QStringLiteral("宗地图"));
    QCOMPARE(form.Open(), 0);
    form.show();
    QMenu* menu = form.findChild<QMenu*>(QStringLiteral("ImageEditMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("图象编辑"));
    QVERIFY(!menu->isEnabled());
    const QString path = Sources.filePath(QStringLiteral("z.png"));
    QVERIFY(Known().save(path, "PNG"));
    P->AnswerFiles({path});
    Click(form.Action(QStringLiteral("AddPageBtn")));
    QVERIFY(menu->isEnabled());
    Click(form.PageArea()->ImageEdit()->Action(QStringLiteral("Rotate90Btn")));
    QCOMPARE(QImage(form.PageArea()->ImageView()->FileName()).size(), QSize(80, 100));
    QVERIFY(form.SaveDocuments());
    QCOMPARE(QImage(F->DocFolder + QStringLiteral("/R1_2_1_z.png")).size(), QSize(80, 100));
}

QTEST_MAIN(TestImageEdit)
#include "tst_image_edit.moc"
