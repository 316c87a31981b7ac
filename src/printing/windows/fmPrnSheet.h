#pragma once

#include "data/utRecData.h"
#include "printing/model/utPrnSheetCtrl.h"
#include "printing/model/utPrnSheetHost.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QSplitter;
class QStackedLayout;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The print and preview window of a case ("预览-当前案卷…"): the print sheets in a
// tree or as tabs, the preview of the current one, the menu "输出表单" and the preview
// tool bar. The same window prints every sheet without showing itself (AutoPrintAll).
class TPrnSheetForm : public QWidget, public IPrnSheetHost {
    Q_OBJECT
public:
    explicit TPrnSheetForm(QWidget* parent = nullptr);
    ~TPrnSheetForm() override;

    TRecData RecData;
    QString CaptionText;
    bool AutoPrintMode = false;

    TPrnSheetCtrl& Ctrl() { return *FCtrl; }
    // Loads the case's sheets (only the first when single is non-zero), sets the
    // caption and lists the window. Throws EQxError when the configuration cannot be read.
    void Open(int single);
    void Start(bool autoPrint);
    void ShowSheets();
    void AutoPrintAll();
    // The caption the print item type looks for.
    static QString CaptionFor(const TRecData& recData);

    QAction* Item(const QString& name) const { return FItems.value(name); }
    QTreeWidget* Tree() const { return FTree; }
    QTabBar* Tab() const { return FTab; }
    QLineEdit* PageBox() const { return FPageBox; }
    QLineEdit* ZoomBox() const { return FZoomBox; }
    QToolBar* PreviewBar() const { return FPreviewBar; }
    QWidget* SheetPanel() const { return FPanel; }

    // IPrnSheetHost
    std::unique_ptr<TReportView> CreateReportView(QWidget* hostPanel) override;
    std::unique_ptr<TPdfView> CreatePdfView(QWidget* hostPanel) override;
    bool SelectVersions(QList<TPrnVerInfo>& versions, bool& blankOutput) override;
    bool ConfirmPrint(QPrinter& printer, int pageCount) override;
    bool PrintProgress(const QString& sheetName, int page, int pageCount) override;
    void KeepAlive() override;

    // Commands.
    void PrintBtnClick();
    void SheetSetBtnClick();
    void ExportPdfBtnClick();
    void ExportAllPdfBtnClick();
    void UpdateToolbar();
    void OpenEditBtnClick();

    // Image indexes of the tree and the tabs.
    static constexpr int kImagePrintable = 2;
    static constexpr int kImageDisabled = 4;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(const QString& name, const QString& caption);
    void CreateBar();
    void ActivateNode(QTreeWidgetItem* node);
    void TabChanged(int index);
    void PageBoxChange();
    void ZoomBoxChange();
    void ZoomClick(int mode);
    void ShowPopup(const QPoint& globalPos);
    void EndPrintProgress();
    QIcon ImageIcon(int index) const;

    std::unique_ptr<TPrnSheetCtrl> FCtrl;
    QHash<QString, QAction*> FItems;
    QMenuBar* FMenuBar = nullptr;
    QMenu* FMenu = nullptr;
    QMenu* FListMenu = nullptr;
    QMenu* FPopup = nullptr;
    QToolBar* FPreviewBar = nullptr;
    QSplitter* FSplitter = nullptr;
    QTreeWidget* FTree = nullptr;
    QWidget* FPanel = nullptr;
    QWidget* FHost = nullptr;
    QStackedLayout* FHostLayout = nullptr;
    QTabBar* FTab = nullptr;
    QLineEdit* FPageBox = nullptr;
    QLineEdit* FZoomBox = nullptr;
    QPointer<QProgressDialog> FProgress;
    bool FTabEvents = false;
    bool FSwitching = false;
    bool FRegistered = false;
};
