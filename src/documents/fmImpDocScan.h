#pragma once

#include "documents/utScanner.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TImpDocPageArea;

// The progress window of a scan run, "正在进行扫描……": the pages delivered so far and a
// cancel button. It closes only when the run has ended (MayClose).
class TImpDocScanForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpDocScanForm(QWidget* parent = nullptr);

    void SetPages(int pages);
    // The run has ended: the window may close, and closes.
    void Finish();
    bool MayClose() const { return FMayClose; }
    QPushButton* CancelButton() const { return FCancel; }
    QLabel* CountLabel() const { return FCount; }

Q_SIGNALS:
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* FCount;
    QPushButton* FCancel;
    bool FMayClose = false;
};

// The source selection: the devices SANE lists (vendor, model, type).
class TScanSourceForm : public QDialog {
    Q_OBJECT
public:
    TScanSourceForm(const QList<TScanSource>& sources, int current, QWidget* parent = nullptr);
    QTreeWidget* List() const { return FList; }
    int Chosen() const;

private:
    QTreeWidget* FList;
};

// The scan settings of the device, built from what it offers: source (flatbed,
// feeder, duplex), resolution, colour mode and page size.
class TScanSettingsForm : public QDialog {
    Q_OBJECT
public:
    TScanSettingsForm(const TScanSource& device, const TScanCapabilities& caps, const TScanSettings& settings,
                      QWidget* parent = nullptr);
    TScanSettings Settings() const;
    QComboBox* SourceBox() const { return FSource; }
    QComboBox* ResolutionBox() const { return FResolution; }
    QComboBox* ModeBox() const { return FMode; }
    QComboBox* PageBox() const { return FPage; }

private:
    QComboBox* FSource;
    QComboBox* FResolution;
    QComboBox* FMode;
    QComboBox* FPage;
};

namespace ImpDocScan {

// "扫描录入": scans into the current document of the page area; every page delivered
// becomes a page "S<n>.jpg" of it at once. The pages added.
int ScanInto(TImpDocPageArea* area);
// "选择TWAIN源": the clerk chooses the default scanner.
void SelectSource(QWidget* parent);
// The page file of a scanned picture: JPEG of quality 50.
QByteArray EncodePage(const QImage& page);
// Scans with the settings while the pages already read are encoded: the scanner reads
// page n + 1 on the calling thread while page n is encoded (EncodePage) on a thread of
// its own. Each page's bytes go to deliver on that thread, in the order scanned (empty
// when it could not be encoded); deliver must not throw. Returns the pages scanned,
// once every one of them has been delivered; a failure of the scanner is thrown then,
// after the pages read before it have been delivered.
int AcquireEncoded(TScanner& scanner, const TScanSettings& settings,
                   const std::function<void(const QByteArray& bytes)>& deliver);

} // namespace ImpDocScan
