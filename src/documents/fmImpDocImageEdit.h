#pragma once

#include "documents/utImageOps.h"

#include <QHash>
#include <QObject>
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
// The picture of the page is kept decoded between commands and made ready while the
// menu is open; each command draws its result in the view before the file is written.
// The kept picture is used by one thread at a time: the early read and each command
// run on threads of their own, and every use holds FBufferLock.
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

Q_SIGNALS:
    // The picture shown was changed and the view shows the result.
    void Applied();

private:
    QAction* Make(const QString& name, const QString& text);
    QAction* MakeOp(const QString& name, const QString& text, const TImageOp& op);
    QString PicturePath() const;
    // Reads the picture shown in the background, for the command the clerk is choosing.
    void Prepare();
    // Lets go of the picture kept when the page shown is another one.
    void DropOtherPicture();

    TImpDocPageArea* FArea;
    // Held by whoever uses FBuffer, for the whole of that use (the early read, or a
    // command from reading to writing the file).
    std::mutex FBufferLock;
    TImageEditBuffer FBuffer;
    // The early read; touched on the user-interface thread only.
    std::future<void> FPreparing;
    QHash<QString, QAction*> FActions;
    QMenu* FMenu = nullptr;
    bool FEnabled = false;
};
