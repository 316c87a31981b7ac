#pragma once

#include "gis/utGisGeometry.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QSplitter;
class TqxGisMapControl;

// "坐标画图预览": the parcel drawn from its boundary points, with the tool bar "浏览"
// (放大, 缩小, 平移, 全图) and "导出图片". The window was meant to show the parcel's
// DWG drawing beside the map; no DWG viewer exists on this platform, so that panel and
// its splitter stay hidden and the map takes the whole window. The window has its own
// task-bar button and frees itself when closed.
class TPreviewLandForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPreviewLandForm(QWidget* parent = nullptr);

    TqxGisMapControl* Map() const { return FMap; }
    // The DWG file of the parcel's file field, in the temporary folder of file fields.
    void SetDwgFile(const QString& path);
    QString DwgFile() const { return FDwgFile; }
    // Whether the DWG panel is shown: only with a viewer and an existing file.
    bool DwgPanelShown() const;

public Q_SLOTS:
    void ZoomInBtnClick();
    void ZoomOutBtnClick();
    void PanBtnClick();
    void FullBtnClick();
    // Saves the drawing as it is shown: a PNG picture or a PDF page.
    void ExportBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ToolChanged(int tool);
    void UpdateDwgPanel();

    QSplitter* FSplitter;
    QWidget* FDwgPanel;
    TqxGisMapControl* FMap;
    QAction* FZoomInBtn;
    QAction* FZoomOutBtn;
    QAction* FPanBtn;
    QString FDwgFile;
};

// Writes the map's drawing to a file: ".pdf" a page of its own, anything else a PNG
// picture. Empty on success, else what went wrong.
QString ExportMapPicture(const TqxGisMapControl& map, const QString& path);
