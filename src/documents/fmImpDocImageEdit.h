#pragma once

#include "documents/utImageOps.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <future>
#include <mutex>

class QAction;
class QMenu;
class TImpDocPageArea;

// The image adjustments of a page area ("图像编辑", "图象编辑" in the relation window):
// rotate, flip, negative, crop, sharpen, smooth, brightness, contrast, edge, gamma,
// emboss, grey, format conversion and resize of the picture shown. Each command asks
// for its parameters, changes the page's working copy off the user-interface thread,
// and then runs the page area's image-changed step, which shows the result and marks
// the page for the next save.
//
// The picture of the page is kept decoded between commands, so that a command does not
// wait for a 300-dpi page to be decoded; each command draws its result in the view
// before the file is written. The picture is read early, in the background: once a
// page has been shown for a moment (a command by its shortcut key finds it ready) and
// when the menu opens. At most one early read runs: showing another page stops it, and
// only the last page shown is read next, so flicking through pages queues no decodes,
// and one picture is kept at most. The kept picture is used by one thread at a time:
// the early read and each command run on threads of their own, and every use holds
// FBufferLock; the early read's future is touched on the user-interface thread only.
class TImpDocImageEdit : public QObject {
    Q_OBJECT
public:
    explicit TImpDocImageEdit(TImpDocPageArea* area);
    ~TImpDocImageEdit() override;

    // The menu with every command, made once with the caption of the first call.
    QMenu* Menu(const QString& caption);
    // By object name: "Rotate90Btn", "Rotate180Btn", "Rotate270Btn", "RotateAnyBtn",
    // "FlipHorzBtn", "FlipVertBtn", "NegativeBtn", "CropBtn", "SharpenBtn",
    // "SmoothBtn", "BrightUpBtn", "BrightDownBtn", "ContrastUpBtn", "ContrastDownBtn",
    // "EdgeBtn", "GammaBtn", "EmbossBtn", "GreyBtn", "FormatBtn", "ResizeBtn".
    QAction* Action(const QString& name) const;
    QList<QAction*> Actions() const { return FActions.values(); }
    // Commands only while a picture is shown and the window may change pages.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return FEnabled; }

    void RotateAny();
    void Crop();
    void Gamma();
    void ConvertFormat();
    void Resize();
    // Applies the operation to the picture shown; false when nothing was applied (no
    // picture, or the image library failed and the clerk was told).
    bool Apply(const TImageOp& op);

    // The file whose picture is kept decoded now; empty when none is, or while the
    // picture is in use. For tests and benchmarks.
    QString HeldPicture();
    // How long a page must stay shown before its picture is read early: pages passed
    // over by a held arrow key are not decoded.
    static constexpr int kSettleMs = 50;

Q_SIGNALS:
    // The picture shown was changed and the view shows the result.
    void Applied();

private:
    QAction* Make(const QString& name, const QString& text);
    QAction* MakeOp(const QString& name, const QString& text, const TImageOp& op);
    QString PicturePath() const;
    // Reads the picture shown in the background, for the command the clerk is choosing.
    // While an early read runs, the picture shown then is read after it.
    void Prepare();
    // The early read numbered serial has ended (queued from its thread).
    void Prepared(quint64 serial);
    // The page shown has settled: its picture is read once the view has drawn it.
    void PrepareShown();
    // Lets go of the picture kept when the page shown is another one.
    void DropOtherPicture();

    TImpDocPageArea* FArea;
    // Held by whoever uses FBuffer, for the whole of that use (the early read, or a
    // command from reading to writing the file).
    std::mutex FBufferLock;
    TImageEditBuffer FBuffer;
    // The early read; touched on the user-interface thread only.
    std::future<void> FPreparing;
    // The file of the early read running, and its request to stop (a page shown
    // meanwhile is another one).
    QString FPreparingPath;
    std::atomic<bool> FStopPreparing{false};
    // Another early read is wanted when the running one ends.
    bool FPrepareAgain = false;
    quint64 FPrepareSerial = 0;
    // The page shown settled while the view was still decoding it.
    bool FPrepareWhenDrawn = false;
    QTimer FSettle;
    QHash<QString, QAction*> FActions;
    QMenu* FMenu = nullptr;
    bool FEnabled = false;
};
