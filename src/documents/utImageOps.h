#pragma once

#include "platform/qxError.h"

#include <QImage>
#include <QString>
#include <atomic>
#include <memory>

// The image adjustments of the documents windows (the menu "图像编辑"), done by
// ImageMagick's Magick++ on a page's working copy, and the pictures Qt cannot read
// itself (PCX). Nothing here touches a window; the calls may run on any thread.

enum class TImageOpKind {
    Rotate,     // Angle degrees clockwise; other angles than right ones widen the canvas, filled white
    FlipHorz,   // mirrored left to right
    FlipVert,   // upside down
    Negate,     // the negative
    Crop,       // margins Left, Top, Right, Bottom removed from the edges
    Sharpen,    // "清晰"
    Smooth,     // "柔化"
    Brightness, // Percent (+3 brighter, -3 darker): each primary scaled by 1 + Percent / 100
    Contrast,   // Increase true: more contrast
    Edge,       // edge detection
    Gamma,      // gamma correction by Gamma (0.1 … 7.0)
    Emboss,     // "浮雕"
    Grey,       // grey levels
    Format,     // Format (TImageFormat) with Quantize and Dither
    Resize,     // Width × Height pixels
};

// The picture formats of the format dialog, in its order.
enum class TImageFormat {
    BlackWhite = 0, // 黑白
    Grey16 = 1,     // 16级灰度
    Grey256 = 2,    // 256级灰度
    Colour16 = 3,   // 16色
    Colour256 = 4,  // 256色
    TrueColour = 5, // 24位
};

struct TImageOp {
    TImageOpKind Kind = TImageOpKind::Rotate;
    double Angle = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Percent = 0;
    bool Increase = true;
    double Gamma = 1;
    TImageFormat Format = TImageFormat::TrueColour;
    // Quantize: colours chosen for the picture (otherwise a fixed palette of the
    // format); Dither: error diffusion instead of the nearest colour.
    bool Quantize = false;
    bool Dither = false;
    int Width = 0, Height = 0;
};

enum class TImageOpResult {
    Changed,
    // Nothing to do (a crop without margins): the file was left as it was.
    Unchanged,
    // A crop whose margins leave nothing: the picture stays as it was.
    CropTooLarge,
};

// A failure of the image library: the file could not be read or written. JpegWrite
// tells that writing a JPEG file failed, which the window reports in words of its own.
class EImageError : public EQxError {
public:
    explicit EImageError(const QString& message, bool jpegWrite = false)
        : EQxError(message), FJpegWrite(jpegWrite) {}
    bool JpegWrite() const { return FJpegWrite; }

private:
    bool FJpegWrite;
};

// A decode stopped on request (TImageEditBuffer::Load): nothing failed.
class EImageStopped : public EImageError {
public:
    EImageStopped() : EImageError(QStringLiteral("stopped")) {}
};

// A page picture kept decoded between adjustments. A clerk often applies several
// commands to the same page in a row (rotate, then brighten, then sharpen); decoding
// a 300-dpi scan again for each costs more than most of the operations themselves.
// The picture is reused only while the file still has the content it was decoded from
// or last written with (same path, same digest of its bytes), so a page changed by
// anything else is read again, however soon after. Not safe for use by two threads at
// once: whoever shares one serializes every call.
class TImageEditBuffer {
public:
    TImageEditBuffer();
    ~TImageEditBuffer();
    TImageEditBuffer(const TImageEditBuffer&) = delete;
    TImageEditBuffer& operator=(const TImageEditBuffer&) = delete;

    // Applies the operation to the picture of the file (read unless kept). Throws
    // EImageError; the kept picture is dropped then, so the next call reads the file.
    TImageOpResult Apply(const QString& path, const TImageOp& op);
    // Writes the picture to the file of the last Apply, in the format of its
    // extension: beside the file, then renamed over it, so the file is always either
    // the old picture or the complete new one. Throws EImageError.
    void Save();
    // The picture held fitted into bound (an invalid bound: its own size), as the view
    // draws it; null when nothing is held.
    QImage Preview(const QSize& bound) const;
    // For an operation that ImageOps::SketchFirst names, before Apply: the operation
    // done on a copy of the picture held shrunk to bound, for the view to draw while
    // the page itself is worked on. Null when there is nothing to gain (nothing held,
    // another operation, a picture no larger than bound).
    QImage Sketch(const TImageOp& op, const QSize& bound) const;
    // The size of the picture held; invalid when nothing is held.
    QSize Size() const;
    // The file of the picture held; empty when nothing is held.
    QString Path() const;
    // The ImageOps::FileStamp of the file's content the picture equals; empty when
    // nothing is held or the change is not yet written.
    QByteArray Stamp() const;
    // Reads the file now unless its picture is held (a command is likely to follow).
    // Throws EImageError; EImageStopped when stop (read from any thread) turned true
    // during the decode, which then ends soon after.
    void Load(const QString& path, const std::atomic<bool>* stop = nullptr);
    void Clear();

private:
    struct TData;
    std::unique_ptr<TData> D;
};

namespace ImageOps {

// Applies the operation to the picture file and writes the result back in the format
// of the file's extension. The new content is written beside the file and renamed
// over it, so the file is always either the old picture or the complete new one.
// Throws EImageError.
TImageOpResult ApplyToFile(const QString& path, const TImageOp& op);

// The picture read by the image library (the first frame), as a QImage; null when it
// cannot be read. For formats Qt has no reader for.
QImage ReadImage(const QString& path);
// The picture's size without decoding its pixels; invalid when unreadable.
QSize PingSize(const QString& path);

// What tells one content of the file from another (a digest of its bytes); empty when
// the file cannot be read.
QByteArray FileStamp(const QString& path);

// The format the picture has now (the format dialog opens on it). Throws EImageError.
TImageFormat FormatOf(const QString& path);

// Whether the view shows the operation first as done on a copy of its own size: an
// operation slow on a whole page that changes neither its size nor its layout, whose
// look at the view's scale the copy gives (sharpen: a 3 x 3 convolution of every
// sample takes longer on a 300-dpi page than the clerk should wait to see it).
bool SketchFirst(const TImageOp& op);

// Whether a crop with these margins leaves anything of a picture of the size.
bool CropFits(int width, int height, int left, int top, int right, int bottom);

} // namespace ImageOps
