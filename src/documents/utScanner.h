#pragma once

#include "platform/qxError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

// Scanning through SANE (the scanners of USB drivers and the network scanners of
// sane-airscan). One TScanner exists at a time; it lives for one command.

// The scanner layer cannot start (SANE missing, no device, a second scanner object).
class EScannerError : public EQxError {
public:
    using EQxError::EQxError;
};
// The device failed while it was opened or scanning.
class ETwainError : public EQxError {
public:
    using EQxError::EQxError;
};

// A device as SANE lists it.
struct TScanSource {
    QString Name; // "test:0", "airscan:e0:Office"
    QString Vendor;
    QString Model;
    QString Type;
};

enum class TScanMode { Colour, Grey, LineArt };

// What a scan runs with; remembered per device.
struct TScanSettings {
    QString Source;     // a value of the device's "source" option; empty: the device's own
    int Resolution = 0; // dots per inch; 0: the device's own
    TScanMode Mode = TScanMode::Grey;
    QString PageSize; // "A4", "A5", "B5", "Letter"; empty: the whole scan area
};

// What the opened device offers, for the scan-settings dialog.
struct TScanCapabilities {
    QStringList Sources;
    QList<int> Resolutions;
    QList<TScanMode> Modes;
    // The largest scan area in millimetres (0: unknown, no page sizes offered).
    double MaxWidthMm = 0;
    double MaxHeightMm = 0;
    QStringList PageSizes; // those that fit the area
};

// One frame of a SANE scan: its parameters and the bytes read.
struct TSaneFrame {
    enum TFormat { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };
    TFormat Format = Gray;
    int BytesPerLine = 0;
    int PixelsPerLine = 0;
    int Lines = 0; // -1: unknown before the end (hand scanners); the bytes tell
    int Depth = 8;
    QByteArray Data;
};

// The picture of a scanned page from its frames: one grey or colour frame, or the
// three frames of a three-pass scanner. Grey 1 bit (1 = black), 8 and 16 bits; colour
// 1, 8 and 16 bits per sample. A null image when the frames do not make a picture.
QImage SaneFramesToImage(const QList<TSaneFrame>& frames);

class TScanner {
public:
    // EScannerError "Only one scanner object is permitted" while another exists.
    TScanner();
    ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Starts SANE unless it runs already (it runs until the process ends) and lists
    // the devices as SANE finds them now (once; again after CloseManager). The default
    // source is the one remembered, else the first. EScannerError when SANE cannot
    // start.
    void OpenManager();
    // Closes the device; SANE itself runs on until the process ends.
    void CloseManager();
    // SANE started and a device to scan with.
    bool IsAvailable();
    const QList<TScanSource>& Sources() const { return FSources; }
    int DefaultIndex() const { return FDefault; }

    // Lets the clerk choose the default source among the devices; the choice is
    // remembered. The chooser returns the index chosen, nothing when cancelled.
    // False when cancelled; EScannerError when there is nothing to choose from.
    using TChooser = std::function<std::optional<int>(const QList<TScanSource>& sources, int current)>;
    bool SelectSource(const TChooser& chooser);

    // Opens the default source (ETwainError when it cannot be opened) and tells what
    // it offers.
    TScanCapabilities OpenSource();
    // The settings remembered for the default source (the device's own when none),
    // and remembering them.
    TScanSettings LoadSettings() const;
    void SaveSettings(const TScanSettings& settings) const;

    // Scans with the settings: a flatbed one page, a feeder every sheet until it is
    // empty. Each page goes to the callback on the calling thread (a worker) as soon
    // as it is complete. Returns the number of pages. RequestCancel (from any thread)
    // ends the run after the page being delivered; a page half read is dropped.
    // ETwainError when the device fails; the pages delivered before stay delivered.
    using TPageCallback = std::function<void(const QImage& page, int dpi)>;
    int Acquire(const TScanSettings& settings, const TPageCallback& callback);
    void RequestCancel();
    bool CancelRequested() const { return FCancel.load(); }

private:
    void CloseSource();
    void ApplySettings(const TScanSettings& settings);
    enum class TRead { Frame, LastFrame, Cancelled };
    TRead ReadFrame(TSaneFrame& frame);
    QString SettingsKey() const;

    bool FInitialized = false;
    QList<TScanSource> FSources;
    int FDefault = -1;
    void* FHandle = nullptr;
    QString FOpenName;
    std::atomic<bool> FCancel{false};
    bool FOwnsInstance = false;
};
