/*
 * Runs a dialog that shows, replaces, deletes and zooms the picture held in one column. The
 * constructor decodes the column's bytes into FPicture; loading or deleting afterwards changes
 * only the window's own state: FPicture, FChosenFile and FDeleted. Nothing reaches the data set
 * until OKBtnClick, which uses the last two to decide whether there is a change to post.
 * ShowPicture redraws from FPicture and FZoom, so a method that alters either one calls it last.
 */
#include "fmInSheetImageEdit.h"

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// A null column forces read-only mode, so the window can still open with nothing to save into.
TInSheetImageEditForm::TInSheetImageEditForm(TDataField* column, bool readOnly, bool acceptJpeg,
                                             QWidget* parent)
    : QDialog(parent), FColumn(column), FReadOnly(readOnly || !column), FAcceptJpeg(acceptJpeg) {
    setObjectName(QStringLiteral("InSheetImageEditForm"));
    setWindowTitle(QStringLiteral("编辑图片"));
    resize(640, 480);
    LoadBtn = Button(this, "LoadBtn", QStringLiteral("加载图片"));
    ClearBtn = Button(this, "ClearBtn", QStringLiteral("删除图片"));
    OKBtn = Button(this, "OKBtn", QStringLiteral("保存退出"));
    CancelBtn = Button(this, "CancelBtn", QStringLiteral("取消"));
    ZoomInBtn = Button(this, "ZoomInBtn", QStringLiteral("放大"));
    ZoomOutBtn = Button(this, "ZoomOutBtn", QStringLiteral("缩小"));
    FullSizeBtn = Button(this, "FullSizeBtn", QStringLiteral("实际大小"));
    FitImageBtn = Button(this, "FitImageBtn", QStringLiteral("适合窗口"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {LoadBtn, ClearBtn, ZoomInBtn, ZoomOutBtn, FullSizeBtn, FitImageBtn})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(OKBtn);
    bar->addWidget(CancelBtn);
    FScroll = new QScrollArea(this);
    // Created without a parent because setWidget hands the label to the scroll area, which then
    // owns it.
    FView = new QLabel;
    FView->setAlignment(Qt::AlignCenter);
    FScroll->setWidget(FView);
    FScroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(FScroll, 1);

    connect(LoadBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::LoadBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::ClearBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::CancelBtnClick);
    connect(ZoomInBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::ZoomInBtnClick);
    connect(ZoomOutBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::ZoomOutBtnClick);
    connect(FullSizeBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::FullSizeBtnClick);
    connect(FitImageBtn, &QPushButton::clicked, this, &TInSheetImageEditForm::FitImageBtnClick);

    for (QPushButton* b : {LoadBtn, ClearBtn, OKBtn})
        b->setEnabled(!FReadOnly);
    // Bytes that do not decode leave FPicture null, and the window then opens as if the column
    // were empty.
    if (FColumn && !FColumn->IsNull())
        FPicture.loadFromData(FColumn->AsBytes());
    ShowPicture();
}

// Compares only the first three characters after the last dot, in lower case: "a.BMP" gives "bmp"
// and passes, "a.jpeg" gives "jpe" and is refused. The content is not examined here; LoadBtnClick
// decodes it afterwards.
QString TInSheetImageEditForm::CheckImageFile(const QString& path, bool acceptJpeg) {
    const int dot = path.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1, 3).toLower();
    if (ext != QLatin1String("bmp") && !(acceptJpeg && ext == QLatin1String("jpg")))
        return QStringLiteral("选择的文件不是可识别的文件！");
    // A file of exactly 512000 bytes still passes; 512001 is refused.
    if (QFileInfo(path).size() > MaxFileSize)
        return QStringLiteral("文件") + path + u'\n' +
               QStringLiteral("文件超出系统规定的最大值500K,不能添加到系统中");
    return QString();
}

void TInSheetImageEditForm::LoadBtnClick() {
    if (FReadOnly)
        return;
    TFileDialogOptions options;
    options.Title = QStringLiteral("加载图片");
    options.Filter =
        FAcceptJpeg
            ? QStringLiteral("图片文件(*.bmp;*.jpg)|*.bmp;*.jpg|位图文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg")
            : QStringLiteral("位图文件(*.bmp)|*.bmp");
    const std::optional<QString> chosen = Prompter().OpenFileName(options);
    if (!chosen || chosen->isEmpty())
        return;
    const QString problem = CheckImageFile(*chosen, FAcceptJpeg);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    QImage picture(*chosen);
    if (picture.isNull()) {
        ShowWarning(QStringLiteral("选择的文件不是可识别的文件！"));
        return;
    }
    // State changes only after the extension, size and decoding checks, so a refused file leaves
    // the earlier picture and choice in place. A new choice also cancels a pending delete.
    FPicture = picture;
    FChosenFile = *chosen;
    FDeleted = false;
    ShowPicture();
}

void TInSheetImageEditForm::ClearBtnClick() {
    if (FReadOnly)
        return;
    FPicture = QImage();
    // Without this, OKBtnClick would read the file chosen earlier and store it despite the delete.
    FChosenFile.clear();
    FDeleted = true;
    ShowPicture();
}

void TInSheetImageEditForm::OKBtnClick() {
    if (FReadOnly || !FColumn) {
        reject();
        return;
    }
    // Neither a file nor a delete is pending, so the window closes without putting the data set
    // into edit mode.
    if (FChosenFile.isEmpty() && !FDeleted) {
        accept();
        return;
    }
    // Stays empty for a delete, which is stored below as a null value. For a chosen file the raw
    // file bytes are stored, not a re-encoded FPicture.
    QByteArray bytes;
    if (!FChosenFile.isEmpty()) {
        QFile file(FChosenFile);
        if (!file.open(QIODevice::ReadOnly)) {
            ShowError(QStringLiteral("选择的文件不是可识别的文件！"));
            return;
        }
        bytes = file.readAll();
    }
    TDataSet& ds = FColumn->DataSet();
    // Remembered before the flag is lifted for the write, and put back both after SetValue and in
    // the catch block. When Edit or Post returns false, the window stays open.
    const bool readOnly = FColumn->ReadOnly();
    try {
        if (!ds.Edit())
            return;
        FColumn->SetReadOnly(false);
        FColumn->SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
        FColumn->SetReadOnly(readOnly);
        if (!ds.Post())
            return;
    } catch (const EQxError& e) {
        FColumn->SetReadOnly(readOnly);
        ShowError(e.Message());
        return;
    }
    accept();
}

void TInSheetImageEditForm::CancelBtnClick() {
    reject();
}

void TInSheetImageEditForm::ZoomInBtnClick() {
    // Thirteen steps up from 1.0 would give about 18.2, so the thirteenth stops at 16.
    FZoom = qMin(FZoom * 1.25, 16.0);
    ShowPicture();
}

void TInSheetImageEditForm::ZoomOutBtnClick() {
    FZoom = qMax(FZoom / 1.25, 1.0 / 16);
    ShowPicture();
}

void TInSheetImageEditForm::FullSizeBtnClick() {
    FZoom = 1.0;
    ShowPicture();
}

void TInSheetImageEditForm::FitImageBtnClick() {
    if (FPicture.isNull())
        return;
    const QSize area = FScroll->viewport()->size();
    // The smaller ratio makes both sides fit: a 1200x1000 picture in a 600x400 area gives 0.5 and
    // 0.4, so 0.4 is used and it shows at 480x400.
    FZoom = qMin(double(area.width()) / FPicture.width(), double(area.height()) / FPicture.height());
    // A viewport with no width or height would give zero, which would make the picture vanish.
    if (FZoom <= 0)
        FZoom = 1.0;
    ShowPicture();
}

void TInSheetImageEditForm::ShowPicture() {
    if (FPicture.isNull()) {
        FView->setPixmap(QPixmap());
        FView->resize(FScroll->viewport()->size());
        return;
    }
    // Scaling starts from the untouched FPicture each time, so repeated zooming does not add up
    // losses. The label is resized by hand because the scroll area does not resize its widget by
    // default.
    const QSize size = FPicture.size() * FZoom;
    FView->setPixmap(
        QPixmap::fromImage(FPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    FView->resize(size);
}

// Blocks until the window closes and ignores the dialog result, since the form itself writes the
// column.
void TPictureEditor::EditPicture(TDataField* column, bool readOnly, bool acceptJpeg, QWidget* parent) {
    TInSheetImageEditForm form(column, readOnly, acceptJpeg, parent);
    form.exec();
}
