#include "fmImpDocImageEdit.h"

#include "documents/fmImpDocImageDialogs.h"
#include "documents/fmImpDocPages.h"
#include "documents/qxImpDocViewers.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxBackgroundWork.h"
#include "platform/qxPrompter.h"

#include <QAction>
#include <QMenu>
#include <chrono>
#include <cmath>

namespace {

TImageOp Op(TImageOpKind kind) {
    TImageOp op;
    op.Kind = kind;
    return op;
}

TImageOp Rotation(double angle) {
    TImageOp op = Op(TImageOpKind::Rotate);
    op.Angle = angle;
    return op;
}

// A number as the clerk types it: "30.5", " 45", "-90"; nothing else.
bool ReadNumber(const QString& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

TImpDocImageEdit::TImpDocImageEdit(TImpDocPageArea* area) : QObject(area), FArea(area) {
    MakeOp(QStringLiteral("Rotate90Btn"), QStringLiteral("90度"), Rotation(90.0));
    MakeOp(QStringLiteral("Rotate180Btn"), QStringLiteral("180度"), Rotation(180.0));
    MakeOp(QStringLiteral("Rotate270Btn"), QStringLiteral("270度"), Rotation(270.0));
    connect(Make(QStringLiteral("RotateAnyBtn"), QStringLiteral("任意角度")), &QAction::triggered, this,
            &TImpDocImageEdit::RotateAny);
    MakeOp(QStringLiteral("FlipHorzBtn"), QStringLiteral("水平"), Op(TImageOpKind::FlipHorz));
    MakeOp(QStringLiteral("FlipVertBtn"), QStringLiteral("垂直"), Op(TImageOpKind::FlipVert));
    MakeOp(QStringLiteral("NegativeBtn"), QStringLiteral("底片"), Op(TImageOpKind::Negate));
    connect(Make(QStringLiteral("CropBtn"), QStringLiteral("裁剪")), &QAction::triggered, this,
            &TImpDocImageEdit::Crop);
    MakeOp(QStringLiteral("SharpenBtn"), QStringLiteral("清晰"), Op(TImageOpKind::Sharpen));
    MakeOp(QStringLiteral("SmoothBtn"), QStringLiteral("柔化"), Op(TImageOpKind::Smooth));
    TImageOp brighter = Op(TImageOpKind::Brightness);
    brighter.Percent = 3;
    MakeOp(QStringLiteral("BrightUpBtn"), QStringLiteral("增强"), brighter);
    TImageOp darker = Op(TImageOpKind::Brightness);
    darker.Percent = -3;
    MakeOp(QStringLiteral("BrightDownBtn"), QStringLiteral("减弱"), darker);
    TImageOp more = Op(TImageOpKind::Contrast);
    more.Increase = true;
    MakeOp(QStringLiteral("ContrastUpBtn"), QStringLiteral("增强"), more);
    TImageOp less = Op(TImageOpKind::Contrast);
    less.Increase = false;
    MakeOp(QStringLiteral("ContrastDownBtn"), QStringLiteral("减弱"), less);
    MakeOp(QStringLiteral("EdgeBtn"), QStringLiteral("边缘"), Op(TImageOpKind::Edge));
    connect(Make(QStringLiteral("GammaBtn"), QStringLiteral("微调")), &QAction::triggered, this,
            &TImpDocImageEdit::Gamma);
    MakeOp(QStringLiteral("EmbossBtn"), QStringLiteral("浮雕"), Op(TImageOpKind::Emboss));
    MakeOp(QStringLiteral("GreyBtn"), QStringLiteral("灰度"), Op(TImageOpKind::Grey));
    connect(Make(QStringLiteral("FormatBtn"), QStringLiteral("格式转化")), &QAction::triggered, this,
            &TImpDocImageEdit::ConvertFormat);
    connect(Make(QStringLiteral("ResizeBtn"), QStringLiteral("调整尺寸")), &QAction::triggered, this,
            &TImpDocImageEdit::Resize);
    SetEnabled(false);
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TImpDocImageEdit::PrepareShown);
    // Checked once the page area has settled: refilling the page list passes through
    // the first page before it returns to the page edited.
    connect(area, &TImpDocPageArea::PageShown, this, [this] {
        FPrepareWhenDrawn = false;
        if (FArea->ImageView()->FileName() != FPreparingPath)
            FStopPreparing.store(true);
        FSettle.start();
        QMetaObject::invokeMethod(this, &TImpDocImageEdit::DropOtherPicture, Qt::QueuedConnection);
    });
    connect(area->ImageView(), &TImpDocImageView::PictureReady, this, [this] {
        if (!FPrepareWhenDrawn)
            return;
        FPrepareWhenDrawn = false;
        Prepare();
    });
}

TImpDocImageEdit::~TImpDocImageEdit() {
    FStopPreparing.store(true);
    if (FPreparing.valid())
        FPreparing.wait();
}

void TImpDocImageEdit::PrepareShown() {
    // The view's own decode of the page comes first: the clerk sees the page as soon
    // as it can be drawn.
    if (FArea->ImageView()->Loading())
        FPrepareWhenDrawn = true;
    else
        Prepare();
}

void TImpDocImageEdit::Prepare() {
    const QString path = PicturePath();
    if (path.isEmpty() || !FEnabled)
        return;
    // One early read at a time; the page shown when it ends is read next.
    if (FPreparing.valid() && FPreparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        FPrepareAgain = true;
        return;
    }
    FPrepareAgain = false;
    FPreparingPath = path;
    FStopPreparing.store(false);
    const quint64 serial = ++FPrepareSerial;
    FPreparing = std::async(std::launch::async, [this, path, serial] {
        {
            const std::lock_guard lock(FBufferLock);
            try {
                FBuffer.Load(path, &FStopPreparing);
            } catch (const EImageError&) {
                // Stopped for another page, or unreadable: a command reads the file
                // again and reports what fails.
                FBuffer.Clear();
            }
        }
        // This object outlives the read (its destructor waits for it).
        QMetaObject::invokeMethod(
            this, [this, serial] { Prepared(serial); }, Qt::QueuedConnection);
    });
}

void TImpDocImageEdit::Prepared(quint64 serial) {
    // A later read started meanwhile tells its own end.
    if (serial != FPrepareSerial || !FPrepareAgain)
        return;
    // This read is at its very end: it only has to return.
    FPreparing.wait();
    Prepare();
}

QString TImpDocImageEdit::HeldPicture() {
    std::unique_lock lock(FBufferLock, std::try_to_lock);
    return lock.owns_lock() ? FBuffer.Path() : QString();
}

void TImpDocImageEdit::DropOtherPicture() {
    // Only the memory is at stake: the picture is never used for another file or
    // content. So while a read or a command has the picture, this leaves it alone
    // rather than keep the clerk waiting; it runs again at the next page shown.
    std::unique_lock lock(FBufferLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (FBuffer.Path() != PicturePath())
        FBuffer.Clear();
}

QAction* TImpDocImageEdit::Make(const QString& name, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    FActions.insert(name, action);
    return action;
}

QAction* TImpDocImageEdit::MakeOp(const QString& name, const QString& text, const TImageOp& op) {
    QAction* action = Make(name, text);
    connect(action, &QAction::triggered, this, [this, op] { Apply(op); });
    return action;
}

QAction* TImpDocImageEdit::Action(const QString& name) const {
    return FActions.value(name);
}

QMenu* TImpDocImageEdit::Menu(const QString& caption) {
    if (FMenu)
        return FMenu;
    FMenu = new QMenu(caption, FArea);
    FMenu->setObjectName(QStringLiteral("ImageEditMenu"));
    QMenu* rotate = FMenu->addMenu(QStringLiteral("旋转"));
    for (const char* name : {"Rotate90Btn", "Rotate180Btn", "Rotate270Btn", "RotateAnyBtn"})
        rotate->addAction(Action(QString::fromLatin1(name)));
    QMenu* flip = FMenu->addMenu(QStringLiteral("翻转"));
    flip->addAction(Action(QStringLiteral("FlipHorzBtn")));
    flip->addAction(Action(QStringLiteral("FlipVertBtn")));
    FMenu->addAction(Action(QStringLiteral("NegativeBtn")));
    FMenu->addAction(Action(QStringLiteral("CropBtn")));
    FMenu->addSeparator();
    FMenu->addAction(Action(QStringLiteral("SharpenBtn")));
    FMenu->addAction(Action(QStringLiteral("SmoothBtn")));
    QMenu* bright = FMenu->addMenu(QStringLiteral("亮度"));
    bright->addAction(Action(QStringLiteral("BrightUpBtn")));
    bright->addAction(Action(QStringLiteral("BrightDownBtn")));
    QMenu* contrast = FMenu->addMenu(QStringLiteral("对比"));
    contrast->addAction(Action(QStringLiteral("ContrastUpBtn")));
    contrast->addAction(Action(QStringLiteral("ContrastDownBtn")));
    FMenu->addAction(Action(QStringLiteral("EdgeBtn")));
    FMenu->addAction(Action(QStringLiteral("GammaBtn")));
    FMenu->addAction(Action(QStringLiteral("EmbossBtn")));
    FMenu->addAction(Action(QStringLiteral("GreyBtn")));
    FMenu->addSeparator();
    FMenu->addAction(Action(QStringLiteral("FormatBtn")));
    FMenu->addAction(Action(QStringLiteral("ResizeBtn")));
    FMenu->setEnabled(FEnabled);
    // The clerk is about to choose a command: the picture is decoded meanwhile.
    connect(FMenu, &QMenu::aboutToShow, this, &TImpDocImageEdit::Prepare);
    return FMenu;
}

void TImpDocImageEdit::SetEnabled(bool enabled) {
    FEnabled = enabled;
    for (QAction* action : std::as_const(FActions))
        action->setEnabled(enabled);
    if (FMenu)
        FMenu->setEnabled(enabled);
}

QString TImpDocImageEdit::PicturePath() const {
    TImpDocWorkSet* set = FArea->WorkSet();
    if (!set || set->Rights() == 1 || FArea->CurrentViewer() != FArea->ImageView() ||
        !FArea->ImageView()->HasPicture())
        return QString();
    return FArea->ImageView()->FileName();
}

bool TImpDocImageEdit::Apply(const TImageOp& op) {
    const QString path = PicturePath();
    if (path.isEmpty())
        return false;
    TImpDocImageView* view = FArea->ImageView();
    const TImpDocImageView::TFit fit = view->Fit();
    TImageOpResult result = TImageOpResult::Unchanged;
    QByteArray written;
    try {
        RunInBackground([&] {
            // Waits for the early read, if it is still reading.
            const std::lock_guard lock(FBufferLock);
            auto show = [view](const QImage& shown, const QSize& size) {
                QMetaObject::invokeMethod(
                    view, [view, shown, size] { view->ShowChanged(shown, size); }, Qt::QueuedConnection);
            };
            QImage shown;
            if (ImageOps::SketchFirst(op)) {
                // Slow on the whole page: the clerk sees it done on a copy of the view's
                // size first.
                FBuffer.Load(path);
                const QSize size = FBuffer.Size();
                shown = FBuffer.Sketch(op, fit.Need(size));
                if (!shown.isNull())
                    show(shown, size);
            }
            result = FBuffer.Apply(path, op);
            if (result != TImageOpResult::Changed)
                return;
            // The clerk sees the result before the page is encoded and written, which
            // takes as long as many of the operations themselves.
            if (shown.isNull()) {
                const QSize size = FBuffer.Size();
                shown = FBuffer.Preview(fit.Need(size));
                show(shown, size);
            }
            FBuffer.Save();
            if (!shown.isNull())
                written = FBuffer.Stamp();
        });
    } catch (const EImageError& e) {
        // The view shows the page as its file holds it.
        if (view->FileName() == path)
            view->LoadFile(path);
        if (e.JpegWrite() && op.Kind == TImageOpKind::Format)
            Prompter().Message(TMsgKind::Warning,
                               QStringLiteral("转换后的JPEG图片保存失败,请删除后重新添加要件页！"),
                               TMsgButtons::Ok);
        else
            Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        return false;
    }
    // The view drew the result (the drawing queued above has arrived by now).
    if (result == TImageOpResult::Changed)
        view->KeepDrawing(written);
    if (result == TImageOpResult::CropTooLarge)
        Prompter().Message(TMsgKind::Warning, QStringLiteral("输入的值过大！"), TMsgButtons::Ok);
    // The page is stored again at the next save in every case, as the clerk asked for
    // an edit; a picture that did not change keeps its file as it was.
    FArea->ImageChanged();
    Q_EMIT Applied();
    return true;
}

void TImpDocImageEdit::RotateAny() {
    if (PicturePath().isEmpty())
        return;
    const std::optional<QString> text =
        Prompter().InputBox(QStringLiteral("旋转"), QStringLiteral("旋转角度"), QStringLiteral("45"));
    if (!text)
        return;
    double angle = 0;
    if (!ReadNumber(*text, &angle)) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("输入的角度值非法"), TMsgButtons::Ok);
        return;
    }
    Apply(Rotation(angle));
}

void TImpDocImageEdit::Crop() {
    if (PicturePath().isEmpty())
        return;
    TImpDocCropForm form;
    TImageOp op = Op(TImageOpKind::Crop);
    if (form.exec() == QDialog::Accepted) {
        op.Left = form.Left;
        op.Top = form.Top;
        op.Right = form.Right;
        op.Bottom = form.Bottom;
    }
    // A cancelled crop has no margins; the page is still taken as edited.
    Apply(op);
}

void TImpDocImageEdit::Gamma() {
    if (PicturePath().isEmpty())
        return;
    QString text = QStringLiteral("1.0");
    for (;;) {
        const std::optional<QString> answer =
            Prompter().InputBox(QStringLiteral("微调"), QStringLiteral("微调大小(0.1 - 7.0)"), text);
        if (!answer)
            return;
        text = *answer;
        double value = 0;
        if (ReadNumber(text, &value) && value >= 0.1 && value <= 7.0) {
            TImageOp op = Op(TImageOpKind::Gamma);
            op.Gamma = value;
            Apply(op);
            return;
        }
        Prompter().Message(TMsgKind::Warning, QStringLiteral("输入的值必须在0.1到7.0之间！"),
                           TMsgButtons::Ok);
    }
}

void TImpDocImageEdit::ConvertFormat() {
    const QString path = PicturePath();
    if (path.isEmpty())
        return;
    TImageFormat current = TImageFormat::TrueColour;
    try {
        RunInBackground([&] { current = ImageOps::FormatOf(path); });
    } catch (const EImageError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        return;
    }
    TImpDocFrmtForm form{int(current)};
    if (form.exec() != QDialog::Accepted)
        return;
    TImageOp op = Op(TImageOpKind::Format);
    op.Format = TImageFormat(form.Format());
    op.Quantize = form.Quantize();
    op.Dither = form.Dither();
    Apply(op);
}

void TImpDocImageEdit::Resize() {
    if (PicturePath().isEmpty())
        return;
    const QSize size = FArea->ImageView()->PictureSize();
    TImpDocResizeForm form(size.width(), size.height());
    if (form.exec() != QDialog::Accepted)
        return;
    TImageOp op = Op(TImageOpKind::Resize);
    op.Width = form.NewWidth;
    op.Height = form.NewHeight;
    Apply(op);
}
