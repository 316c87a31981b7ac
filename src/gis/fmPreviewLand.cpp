/*
 * Shows a parcel map in a window with tool buttons and writes that map to a picture or PDF file.
 * The buttons only ask the map for a tool; the map answers with ToolChanged, and that signal
 * decides which button looks pressed, so a tool chosen in the map's pop-up menu shows here too.
 * The caller fills Map() with the drawing. Showing the window fits the drawing again, and
 * exporting reads the map's view without changing it.
 */
#include "fmPreviewLand.h"

#include "gis/qxGisMap.h"
#include "platform/qxPrompter.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A panel with its title above its content.
QWidget* TitledPanel(const QString& objectName, const QString& title, QWidget* content) {
    // The panel has no parent yet, so the caller must give it an owner, as the constructor does by
    // adding it to the splitter. The caption is named after the panel: "GisPanel" gets
    // "GisPanelTitle".
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QLabel(title, panel);
    caption->setObjectName(objectName + QStringLiteral("Title"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setMargin(3);
    layout->addWidget(caption);
    // Without content a stretch fills the height, which keeps the caption at the top.
    if (content)
        layout->addWidget(content, 1);
    else
        layout->addStretch(1);
    return panel;
}

} // namespace

TPreviewLandForm::TPreviewLandForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("PreviewLandForm"));
    setWindowTitle(QStringLiteral("坐标画图预览"));
    // Closing deletes the window, so a pointer kept elsewhere has to be a QPointer or it would
    // dangle.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 540);

    auto* bar = addToolBar(QStringLiteral("浏览"));
    bar->setObjectName(QStringLiteral("BrowseBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    FZoomInBtn = bar->addAction(QStringLiteral("放大"), this, &TPreviewLandForm::ZoomInBtnClick);
    FZoomInBtn->setObjectName(QStringLiteral("ZoomInBtn"));
    FZoomOutBtn = bar->addAction(QStringLiteral("缩小"), this, &TPreviewLandForm::ZoomOutBtnClick);
    FZoomOutBtn->setObjectName(QStringLiteral("ZoomOutBtn"));
    FPanBtn = bar->addAction(QStringLiteral("平移"), this, &TPreviewLandForm::PanBtnClick);
    FPanBtn->setObjectName(QStringLiteral("PanBtn"));
    // The group is exclusive, so one tool at most looks pressed. "全图" stays out of it because it
    // acts once and leaves the tool as it was.
    auto* tools = new QActionGroup(this);
    for (QAction* a : {FZoomInBtn, FZoomOutBtn, FPanBtn}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    QAction* full = bar->addAction(QStringLiteral("全图"), this, &TPreviewLandForm::FullBtnClick);
    full->setObjectName(QStringLiteral("FullBtn"));
    bar->addSeparator();
    QAction* exportBtn = bar->addAction(QStringLiteral("导出图片"), this, &TPreviewLandForm::ExportBtnClick);
    exportBtn->setObjectName(QStringLiteral("ExportBtn"));

    FMap = new TqxGisMapControl;
    FMap->setObjectName(QStringLiteral("GisControl"));
    connect(FMap, &TqxGisMapControl::ToolChanged, this, &TPreviewLandForm::ToolChanged);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FDwgPanel = TitledPanel(QStringLiteral("DwgPanel"), QStringLiteral("DWG格式宗地图"), nullptr);
    FSplitter->addWidget(FDwgPanel);
    FSplitter->addWidget(
        TitledPanel(QStringLiteral("GisPanel"), QStringLiteral("界址点生成宗地图预览"), FMap));
    FSplitter->setChildrenCollapsible(false);
    setCentralWidget(FSplitter);
    UpdateDwgPanel();
}

void TPreviewLandForm::SetDwgFile(const QString& path) {
    FDwgFile = path;
    UpdateDwgPanel();
}

bool TPreviewLandForm::DwgPanelShown() const {
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // whole window is not yet on screen.
    return !FDwgPanel->isHidden();
}

void TPreviewLandForm::UpdateDwgPanel() {
    // The panel needs a DWG viewer, and this platform has none: whatever the file, the
    // panel stays hidden (a hidden splitter pane takes its handle with it).
    FDwgPanel->setVisible(false);
}

void TPreviewLandForm::ZoomInBtnClick() {
    FMap->SetTool(TqxGisMapControl::gtZoomIn);
}

void TPreviewLandForm::ZoomOutBtnClick() {
    FMap->SetTool(TqxGisMapControl::gtZoomOut);
}

void TPreviewLandForm::PanBtnClick() {
    FMap->SetTool(TqxGisMapControl::gtPan);
}

void TPreviewLandForm::FullBtnClick() {
    FMap->FullExtent();
}

// setChecked does not emit triggered, so following the map's tool cannot call SetTool again. For
// gtNone all three buttons come up.
void TPreviewLandForm::ToolChanged(int tool) {
    FZoomInBtn->setChecked(tool == TqxGisMapControl::gtZoomIn);
    FZoomOutBtn->setChecked(tool == TqxGisMapControl::gtZoomOut);
    FPanBtn->setChecked(tool == TqxGisMapControl::gtPan);
}

void TPreviewLandForm::ExportBtnClick() {
    TFileDialogOptions options;
    options.Title = QStringLiteral("导出图片");
    options.Filter = QStringLiteral("PNG图片(*.png)|*.png|PDF文件(*.pdf)|*.pdf");
    options.DefaultExt = QStringLiteral("png");
    options.FileName = QStringLiteral("宗地图.png");
    const std::optional<QString> path = Prompter().SaveFileName(options);
    if (!path || path->isEmpty())
        return;
    if (const QString error = ExportMapPicture(*FMap, *path); !error.isEmpty())
        ShowError(error);
}

// Fitting needs the drawing area's final size, which the layout gives it only when the window is
// shown.
void TPreviewLandForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FMap->FullExtent();
}

void TPreviewLandForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (DwgPanelShown()) {
        // The second pane takes the odd pixel: a width of 721 gives 360 and 361.
        const int w = FSplitter->width();
        FSplitter->setSizes({w / 2, w - w / 2});
    }
}

QString ExportMapPicture(const TqxGisMapControl& map, const QString& path) {
    const QString failed = QStringLiteral("图片保存失败：") + QFileInfo(path).fileName();
    // The file name alone picks the format, in any letter case; the filter chosen in the dialog is
    // not looked at here.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("宗地图"));
        writer.setCreator(QStringLiteral("电子报件平台"));
        QPainter canvas;
        // begin fails when the file cannot be opened for writing, which is why the painter is
        // started by hand and its result tested.
        if (!canvas.begin(&writer))
            return failed;
        // The size is set in points so that labels stay readable at print resolution: 9 points at
        // 300 dots per inch are 37.5 pixels.
        QFont font = map.DrawingArea()->font();
        font.setPointSizeF(9);
        canvas.setFont(font);
        // The painter's origin is already at the corner inside the margins, so only the size of
        // the printable rectangle is passed on.
        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        map.RenderInto(canvas, QRect(QPoint(0, 0), page.size()));
        // The document is finished when the painter ends, so success is known only here.
        return canvas.end() ? QString() : failed;
    }
    return map.Picture().save(path, "PNG") ? QString() : failed;
}
