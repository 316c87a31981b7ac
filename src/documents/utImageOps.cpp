#include "utImageOps.h"

#include <Magick++.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>

namespace {

void Initialize() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Text(const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
}

// The image library's name of the format of a file extension.
QString MagickFormat(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix == u"JPG" || suffix == u"JPEG")
        return QStringLiteral("JPEG");
    if (suffix == u"TIF" || suffix == u"TIFF")
        return QStringLiteral("TIFF");
    if (suffix == u"ICO")
        return QStringLiteral("ICO");
    return suffix;
}

// The bytes of the file; throws EImageError when it cannot be read.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EImageError(QStringLiteral("图片读取失败：%1").arg(path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EImageError(QStringLiteral("图片读取失败：%1").arg(path));
    return bytes;
}

// What tells one content of a file from another: a digest of its bytes. Size and
// modification time cannot: the clock a file system stamps files with moves in steps
// of several milliseconds, and a rewrite of the same size within one step looks the
// same.
QByteArray Digest(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Asked by the image library as it decodes: false stops the decode.
MagickCore::MagickBooleanType GoOn(const char*, const MagickCore::MagickOffsetType,
                                   const MagickCore::MagickSizeType, void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? MagickCore::MagickFalse
                                                               : MagickCore::MagickTrue;
}

// The picture of the bytes of the file, so that what is decoded is exactly what was
// read (and digested). The name of the file gives the format where the bytes do not
// tell it (TGA); otherwise the bytes decide, as for a file read by name. A decode that
// stop stops half way throws EImageStopped.
Magick::Image Decode(const QByteArray& bytes, const QString& path, const std::atomic<bool>* stop = nullptr) {
    Initialize();
    Magick::Image image;
    // Warnings (a JPEG with a few bad bytes at its end) do not stop an edit.
    image.quiet(true);
    image.fileName(Native(path));
    // The first frame of a multi-page file: the page shows that one.
    image.subImage(0);
    image.subRange(1);
    if (stop)
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), GoOn,
                                                const_cast<std::atomic<bool>*>(stop));
    try {
        image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    } catch (const Magick::Warning&) {
        // Read with a warning: the picture is there.
    } catch (const Magick::Exception& e) {
        if (stop && stop->load())
            throw EImageStopped();
        throw EImageError(QStringLiteral("图片读取失败：%1").arg(Text(e)));
    }
    if (stop) {
        // The picture outlives the flag: later work on it is not asked about.
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), nullptr, nullptr);
        if (image.isValid())
            MagickCore::SetImageProgressMonitor(image.image(), nullptr, nullptr);
        // However far the decoder went, a stopped decode is no picture.
        if (stop->load())
            throw EImageStopped();
    }
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0)
        throw EImageError(QStringLiteral("图片读取失败：%1").arg(path));
    // Turned upright as the view shows it (a camera's orientation tag), so that an
    // edit works on what the clerk sees. Only JPEG and TIFF pictures carry such a tag;
    // the library also reports the order a TGA file stores its lines in, which it has
    // already put right, and turning by that would stand the picture on its head.
    const std::string format = image.magick();
    if (format == "JPEG" || format == "TIFF") {
        try {
            image.autoOrient();
        } catch (const Magick::Warning&) {
            // A warning (an orientation tag it cannot read) leaves the picture as stored.
        }
    }
    return image;
}

Magick::Image Read(const QString& path) {
    return Decode(ReadBytes(path), path);
}

// A palette image of the fixed colours of a format, for a conversion without
// quantizing.
Magick::Image FixedPalette(TImageFormat format) {
    std::vector<Magick::Color> colours;
    auto grey = [&](int levels) {
        for (int i = 0; i < levels; ++i) {
            const double v = double(i) / (levels - 1);
            colours.push_back(Magick::ColorRGB(v, v, v));
        }
    };
    switch (format) {
    case TImageFormat::BlackWhite:
        grey(2);
        break;
    case TImageFormat::Grey16:
        grey(16);
        break;
    case TImageFormat::Grey256:
        grey(256);
        break;
    case TImageFormat::Colour16: {
        // The sixteen colours of the standard system palette.
        static const int kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : kVga)
            colours.push_back(Magick::ColorRGB(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0));
        break;
    }
    case TImageFormat::Colour256:
        // Six levels of each primary (216 colours) and forty greys between them.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colours.push_back(Magick::ColorRGB(r / 5.0, g / 5.0, b / 5.0));
        for (int i = 1; i <= 40; ++i) {
            const double v = i / 41.0;
            colours.push_back(Magick::ColorRGB(v, v, v));
        }
        break;
    case TImageFormat::TrueColour:
        break;
    }
    Magick::Image palette(Magick::Geometry(colours.size(), 1), Magick::Color("white"));
    palette.modifyImage();
    for (size_t i = 0; i < colours.size(); ++i)
        palette.pixelColor(ssize_t(i), 0, colours[i]);
    return palette;
}

void ConvertFormat(Magick::Image& image, const TImageOp& op) {
    image.quantizeDither(op.Dither);
    image.quantizeDitherMethod(op.Dither ? Magick::FloydSteinbergDitherMethod : Magick::NoDitherMethod);
    switch (op.Format) {
    case TImageFormat::TrueColour:
        image.type(Magick::TrueColorType);
        return;
    case TImageFormat::BlackWhite:
    case TImageFormat::Grey16:
    case TImageFormat::Grey256:
    case TImageFormat::Colour16:
    case TImageFormat::Colour256:
        break;
    }
    const bool grey = op.Format == TImageFormat::BlackWhite || op.Format == TImageFormat::Grey16 ||
                      op.Format == TImageFormat::Grey256;
    if (op.Quantize) {
        static const size_t kColours[] = {2, 16, 256, 16, 256};
        image.quantizeColorSpace(grey ? Magick::GRAYColorspace : Magick::sRGBColorspace);
        image.quantizeColors(kColours[int(op.Format)]);
        image.quantize();
    } else {
        if (grey)
            image.type(Magick::GrayscaleType);
        image.map(FixedPalette(op.Format), op.Dither);
    }
    if (op.Format == TImageFormat::BlackWhite)
        image.type(Magick::BilevelType);
    else if (grey)
        image.type(Magick::GrayscaleType);
}

// The operation on the picture in memory.
TImageOpResult Apply(Magick::Image& image, const TImageOp& op) {
    switch (op.Kind) {
    case TImageOpKind::Rotate:
        image.backgroundColor(Magick::Color("white"));
        image.rotate(op.Angle);
        image.page(Magick::Geometry(0, 0, 0, 0));
        break;
    case TImageOpKind::FlipHorz:
        image.flop();
        break;
    case TImageOpKind::FlipVert:
        image.flip();
        break;
    case TImageOpKind::Negate:
        image.negate();
        break;
    case TImageOpKind::Crop: {
        const int w = int(image.columns());
        const int h = int(image.rows());
        if (!ImageOps::CropFits(w, h, op.Left, op.Top, op.Right, op.Bottom))
            return TImageOpResult::CropTooLarge;
        if (op.Left == 0 && op.Top == 0 && op.Right == 0 && op.Bottom == 0)
            return TImageOpResult::Unchanged;
        image.crop(Magick::Geometry(size_t(w - op.Left - op.Right), size_t(h - op.Top - op.Bottom),
                                    ssize_t(op.Left), ssize_t(op.Top)));
        image.page(Magick::Geometry(0, 0, 0, 0));
        break;
    }
    case TImageOpKind::Sharpen:
        // A 3 x 3 kernel: the automatic width for sigma 1 is many times wider and costs
        // seconds on a 300-dpi page, for a difference no clerk sees.
        image.sharpen(1, 0.5);
        break;
    case TImageOpKind::Smooth:
        image.blur(0, 1);
        break;
    case TImageOpKind::Brightness:
        if (image.colorSpace() == Magick::CMYKColorspace) {
            image.modulate(100 + op.Percent, 100, 100);
        } else {
            // Brightness in the sense of hue, saturation and brightness (HSB): the
            // brightness scaled, hue and saturation kept, which is the three primaries
            // scaled alike. One multiplication a sample: a third of the time of the
            // same change through a conversion to HSL and back.
            const double factor[2] = {1 + op.Percent / 100, 0};
            image.quantumOperator(Magick::DefaultChannels, Magick::PolynomialFunction, 2, factor);
        }
        break;
    case TImageOpKind::Contrast:
        image.contrast(op.Increase ? 1 : 0);
        break;
    case TImageOpKind::Edge:
        image.edge(0);
        break;
    case TImageOpKind::Gamma:
        image.gamma(op.Gamma);
        break;
    case TImageOpKind::Emboss:
        image.emboss(0, 1);
        break;
    case TImageOpKind::Grey:
        image.type(Magick::GrayscaleType);
        break;
    case TImageOpKind::Format:
        ConvertFormat(image, op);
        break;
    case TImageOpKind::Resize: {
        if (op.Width <= 0 || op.Height <= 0)
            return TImageOpResult::Unchanged;
        Magick::Geometry size(size_t(op.Width), size_t(op.Height));
        size.aspect(true); // exactly these pixels, whatever the proportions
        image.resize(size);
        image.page(Magick::Geometry(0, 0, 0, 0));
        break;
    }
    }
    return TImageOpResult::Changed;
}

// Encodes the picture in the format of the file's extension and writes it beside the
// file, then renames it over the file: the page file is never half written. Returns
// the digest of the bytes written.
QByteArray Write(Magick::Image& image, const QString& path) {
    const QString format = MagickFormat(path);
    const bool jpeg = format == u"JPEG";
    Magick::Blob blob;
    try {
        image.write(&blob, format.toStdString());
    } catch (const Magick::Warning&) {
        // Encoded with a warning.
    } catch (const Magick::Exception& e) {
        throw EImageError(QStringLiteral("图片保存失败：%1").arg(Text(e)), jpeg);
    }
    const QByteArrayView bytes(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() ||
        !file.commit())
        throw EImageError(QStringLiteral("图片保存失败：%1").arg(file.errorString()), jpeg);
    return Digest(bytes);
}

// The picture as a QImage in one copy of all its pixels.
QImage ToQImage(const Magick::Image& picture) {
    Magick::Image image = picture;
    // The colours as the screen shows them (a CMYK page): converted in a copy, the
    // picture itself stays as it is.
    const Magick::ColorspaceType space = image.colorSpace();
    if (space != Magick::sRGBColorspace && space != Magick::RGBColorspace &&
        space != Magick::GRAYColorspace && space != Magick::TransparentColorspace)
        image.type(Magick::TrueColorMatteType);
    QImage out(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    // Qt's ARGB32 lies in memory as B, G, R, A on little-endian machines and as A, R,
    // G, B on big-endian ones; its lines are whole 32-bit words, so the picture is one
    // block.
    const char* map = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "BGRA" : "ARGB";
    image.write(0, 0, image.columns(), image.rows(), map, Magick::CharPixel, out.bits());
    return out;
}

} // namespace

bool ImageOps::CropFits(int width, int height, int left, int top, int right, int bottom) {
    return left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && top < height - bottom &&
           left < width - right;
}

TImageOpResult ImageOps::ApplyToFile(const QString& path, const TImageOp& op) {
    TImageEditBuffer buffer;
    const TImageOpResult result = buffer.Apply(path, op);
    if (result == TImageOpResult::Changed)
        buffer.Save();
    return result;
}

QImage ImageOps::ReadImage(const QString& path) {
    try {
        return ToQImage(Read(path));
    } catch (const std::exception&) {
        // Unreadable: no picture, as for a file Qt cannot read.
        return {};
    }
}

QByteArray ImageOps::FileStamp(const QString& path) {
    try {
        return Digest(ReadBytes(path));
    } catch (const EImageError&) {
        return QByteArray();
    }
}

// ---- the picture kept between adjustments ------------------------------------------------

struct TImageEditBuffer::TData {
    QString Path;
    // The digest of the content of the file the picture equals; empty while the
    // picture holds a change not yet written.
    QByteArray Stamp;
    Magick::Image Image;
    bool Held = false;
};

TImageEditBuffer::TImageEditBuffer() : D(std::make_unique<TData>()) {}

TImageEditBuffer::~TImageEditBuffer() = default;

void TImageEditBuffer::Clear() {
    *D = TData();
}

void TImageEditBuffer::Load(const QString& path, const std::atomic<bool>* stop) {
    const QByteArray bytes = ReadBytes(path);
    const QByteArray stamp = Digest(bytes);
    if (D->Held && D->Path == path && !D->Stamp.isEmpty() && D->Stamp == stamp)
        return;
    Clear();
    D->Image = Decode(bytes, path, stop);
    D->Path = path;
    D->Stamp = stamp;
    D->Held = true;
}

TImageOpResult TImageEditBuffer::Apply(const QString& path, const TImageOp& op) {
    Load(path);
    TImageOpResult result;
    try {
        result = ::Apply(D->Image, op);
    } catch (const Magick::Warning&) {
        result = TImageOpResult::Changed;
    } catch (const Magick::Exception& e) {
        // The picture may be half changed: the file is read again next time.
        Clear();
        throw EImageError(QStringLiteral("图片处理失败：%1").arg(Text(e)));
    }
    if (result == TImageOpResult::Changed)
        D->Stamp.clear();
    return result;
}

void TImageEditBuffer::Save() {
    if (!D->Held)
        throw EImageError(QStringLiteral("图片保存失败：%1").arg(D->Path));
    try {
        D->Stamp = Write(D->Image, D->Path);
    } catch (const EImageError&) {
        Clear();
        throw;
    }
}

QByteArray TImageEditBuffer::Stamp() const {
    return D->Held ? D->Stamp : QByteArray();
}

QSize TImageEditBuffer::Size() const {
    return D->Held ? QSize(int(D->Image.columns()), int(D->Image.rows())) : QSize();
}

QString TImageEditBuffer::Path() const {
    return D->Held ? D->Path : QString();
}

namespace {

// The picture fitted into bound (an invalid bound: its own size) for the view. A page
// is many times larger than the view: the library first shrinks a copy to twice the
// bound, averaging every pixel in (no line of a scan is lost), so that only that copy
// is handed over to Qt, which smooths it to the bound. Null when the library fails.
QImage Fitted(const Magick::Image& picture, const QSize& bound) {
    const QSize size(int(picture.columns()), int(picture.rows()));
    try {
        if (!bound.isValid() || (size.width() <= bound.width() && size.height() <= bound.height()))
            return ToQImage(picture);
        QImage image;
        if (size.width() > 2 * bound.width() && size.height() > 2 * bound.height()) {
            Magick::Image copy = picture;
            copy.scale(Magick::Geometry(size_t(2 * bound.width()), size_t(2 * bound.height())));
            image = ToQImage(copy);
        } else {
            image = ToQImage(picture);
        }
        if (image.isNull())
            return {};
        // Exactly the size the view asked for, so that it does not decode the file again.
        return image.scaled(bound, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (const Magick::Exception&) {
        return {};
    }
}

} // namespace

QImage TImageEditBuffer::Preview(const QSize& bound) const {
    // Null: the view then reads the file.
    return D->Held ? Fitted(D->Image, bound) : QImage();
}

bool ImageOps::SketchFirst(const TImageOp& op) {
    return op.Kind == TImageOpKind::Sharpen;
}

QImage TImageEditBuffer::Sketch(const TImageOp& op, const QSize& bound) const {
    if (!D->Held || !ImageOps::SketchFirst(op) || !bound.isValid())
        return {};
    const QSize size(int(D->Image.columns()), int(D->Image.rows()));
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return {};
    try {
        // The same operator on a copy of the view's size, as the bound tells it.
        Magick::Image copy = D->Image;
        copy.scale(Magick::Geometry(size_t(bound.width()), size_t(bound.height())));
        ::Apply(copy, op);
        return Fitted(copy, bound);
    } catch (const Magick::Exception&) {
        return {};
    }
}

QSize ImageOps::PingSize(const QString& path) {
    try {
        Initialize();
        Magick::Image image;
        image.quiet(true);
        image.ping(Native(path) + "[0]");
        return QSize(int(image.columns()), int(image.rows()));
    } catch (const std::exception&) {
        return {};
    }
}

TImageFormat ImageOps::FormatOf(const QString& path) {
    Magick::Image image = Read(path);
    try {
        switch (image.determineType()) {
        case Magick::BilevelType:
            return TImageFormat::BlackWhite;
        case Magick::GrayscaleType:
        case Magick::GrayscaleMatteType:
            return image.totalColors() <= 16 ? TImageFormat::Grey16 : TImageFormat::Grey256;
        case Magick::PaletteType:
        case Magick::PaletteMatteType:
            return image.totalColors() <= 16 ? TImageFormat::Colour16 : TImageFormat::Colour256;
        default:
            return TImageFormat::TrueColour;
        }
    } catch (const Magick::Exception& e) {
        throw EImageError(Text(e));
    }
}
