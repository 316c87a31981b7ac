/*
 * Drives a document scanner through SANE and turns what it sends into QImage pages. A scan
 * normally goes OpenManager (list the devices, pick the remembered one), OpenSource (open it and
 * read what it can do), then Acquire, which applies the settings, starts frame after frame, reads
 * each with ReadFrame and joins the frames of a page with SaneFramesToImage before handing it to
 * the callback. OpenSource calls OpenManager itself, and Acquire calls OpenSource when no device
 * is open, so the steps may be left to it. FDefault, an index into FSources, ties selection,
 * opening and stored settings together. FCancel is the flag that RequestCancel raises and the read
 * loops look at.
 */
#include "utScanner.h"

#include "platform/utRegistry.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QRegularExpression>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> gInstance{false};

// SANE runs from the first scanner command to the end of the process and is never
// ended by the program. Ending it (sane_exit) unloads the device drivers' libraries,
// and a driver that reads on a thread of its own may still be ending that thread
// after a cancelled or failed run: SANE ended then, after a command or when the
// program closes, the thread runs into unloaded code and the program crashes. The
// devices are closed after every command; what else SANE holds goes with the
// process. The device list is asked for again at every command, so scanners plugged
// in or found on the network meanwhile are seen.
std::mutex gSaneLock;
// Guarded by gSaneLock. It becomes true when sane_init succeeds, so a failed start is tried again
// at the next call.
bool gSaneStarted = false;

SANE_Status StartSane() {
    const std::lock_guard lock(gSaneLock);
    if (gSaneStarted)
        return SANE_STATUS_GOOD;
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    gSaneStarted = status == SANE_STATUS_GOOD;
    return status;
}

// Holds the remembered device name; the settings of each device lie in a subkey below it (see
// SettingsKey).
const QString kScannerKey = QStringLiteral("Software\\Norvalis\\QX700\\ReportData\\Scanner");

SANE_Handle Handle(void* h) {
    return static_cast<SANE_Handle>(h);
}

QString Status(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// SANE passes C strings that may be null; a null one becomes an empty QString here.
QString Str(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

// Paper sizes in millimetres, upright. Name is also the value stored as PageSize and compared in
// ApplySettings, so renaming an entry would orphan settings already saved.
struct TPaper {
    const char* Name;
    double Width;
    double Height;
};
const TPaper kPapers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

// An option of the open device by its name; -1 when it has none (or it is inactive).
int FindOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** descriptor = nullptr) {
    SANE_Int count = 0;
    // Option 0 of a SANE device holds the number of options, itself included; the named ones
    // therefore run from 1 to count - 1.
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
            // The descriptor belongs to SANE and must not be freed or used after the device is
            // closed. When nothing is found the caller's pointer stays as it was, which is why
            // callers set it to null first.
            if (descriptor)
                *descriptor = d;
            return i;
        }
    }
    return -1;
}

QStringList StringList(const SANE_Option_Descriptor* d) {
    QStringList list;
    // The list ends with a null pointer. An option with another type or constraint gives an empty
    // list, which callers read as "no choice known".
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            list << Str(*s);
    return list;
}

// SANE's fixed type is a whole number counting 1/65536ths: 210 mm arrives as 13762560. Other
// numeric options are plain integers.
double ToDouble(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word FromDouble(const SANE_Option_Descriptor* d, double v) {
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(qRound(v));
}

// The numbers an option may take: a word list as it stands, a range as its bounds.
QList<double> Numbers(const SANE_Option_Descriptor* d, double* min = nullptr, double* max = nullptr) {
    QList<double> values;
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return values;
    // Word 0 of a word list is its length, so the values start at index 1 and the loop includes
    // the length itself.
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        for (int i = 1; i <= d->constraint.word_list[0]; ++i)
            values << ToDouble(d, d->constraint.word_list[i]);
        if (!values.isEmpty()) {
            if (min)
                *min = *std::min_element(values.begin(), values.end());
            if (max)
                *max = *std::max_element(values.begin(), values.end());
        }
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        // A range fills in the bounds but leaves the returned list empty; callers tell the two
        // cases apart by that. With no constraint min and max are not written at all, so callers
        // must give them a starting value.
        if (min)
            *min = ToDouble(d, d->constraint.range->min);
        if (max)
            *max = ToDouble(d, d->constraint.range->max);
    }
    return values;
}

// Sets a string option when the device has it; false when it has not or refused.
bool SetString(SANE_Handle h, const char* name, const QString& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name, &d);
    if (i < 0 || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    QByteArray buffer = value.toLocal8Bit();
    // SANE expects a buffer of the option's full size and may write the value it settled on back
    // into it. "Gray" for an option of 16 bytes is thus sent as 4 letters and 12 zero bytes; the
    // size + 1 keeps room for the closing zero.
    buffer.resize(qMax<qsizetype>(d->size, buffer.size() + 1), '\0');
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

// Converts to the option's own number type, so callers pass millimetres or dpi without knowing
// whether the device counts in integers or fixed point. False means the option is missing,
// inactive, read-only, of another kind or refused.
bool SetNumber(SANE_Handle h, const char* name, double value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name, &d);
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        !SANE_OPTION_IS_SETTABLE(d->cap) || d->size < SANE_Int(sizeof(SANE_Word)))
        return false;
    // Options of more than one word (a gamma table) are not set here.
    if (d->size != SANE_Int(sizeof(SANE_Word)))
        return false;
    SANE_Word word = FromDouble(d, value);
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

// Empty when the option is missing, not a single number, or cannot be read; callers choose their
// own fallback.
std::optional<double> GetNumber(SANE_Handle h, const char* name) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(h, name, &d);
    if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size != SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    SANE_Word word = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return ToDouble(d, word);
}

// The device's name of a mode ("Color", "Gray", "Lineart"), or empty.
QString ModeValue(const QStringList& modes, TScanMode mode) {
    static const char* const kColour[] = {"color", "colour", "24bit color"};
    static const char* const kGrey[] = {"gray", "grey", "grayscale", "8bit gray"};
    static const char* const kLine[] = {"lineart", "binary", "black & white", "monochrome"};
    // Names are tried in the order of the table, so an earlier spelling wins whatever the device's
    // order. The match is on the whole name without regard to case, and the device's own spelling
    // is returned because that is what has to be sent back to it.
    auto pick = [&](const auto& names) -> QString {
        for (const char* name : names)
            for (const QString& m : modes)
                if (m.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return m;
        return QString();
    };
    switch (mode) {
    case TScanMode::Colour:
        return pick(kColour);
    case TScanMode::Grey:
        return pick(kGrey);
    case TScanMode::LineArt:
        return pick(kLine);
    }
    return QString();
}

// Decides from the name of the source whether Acquire goes on to further pages: "ADF Duplex" does,
// "Flatbed" does not. An empty name counts as no feeder.
bool IsFeeder(const QString& source) {
    const QString s = source.toLower();
    return s.contains(u"feeder") || s.contains(u"adf") || s.contains(u"duplex");
}

// The value of sample i of a line as 8 bits.
inline int Sample(const uchar* line, int i, int depth) {
    switch (depth) {
    case 1:
        // The leftmost sample is the highest bit of its byte. Sample 10 is in byte 1 (10 >> 3),
        // shifted right by 5 (7 - 2). Here a set bit is full brightness, as in SANE's colour data,
        // unlike the line art below.
        return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    case 16: {
        // 16-bit samples come in the machine's byte order; memcpy reads them without needing an
        // aligned address. The high byte is kept: 0xABCD becomes 0xAB.
        quint16 v;
        std::memcpy(&v, line + 2 * i, 2);
        return v >> 8;
    }
    default:
        return line[i];
    }
}

} // namespace

// ---- frames into pictures ------------------------------------------------------------

QImage SaneFramesToImage(const QList<TSaneFrame>& frames) {
    if (frames.isEmpty())
        return {};
    const TSaneFrame& first = frames.first();
    const int width = first.PixelsPerLine;
    const int bpl = first.BytesPerLine;
    if (width <= 0 || bpl <= 0)
        return {};
    const int depth = first.Depth;
    if (depth != 1 && depth != 8 && depth != 16)
        return {};
    // Lines is negative when the device could not tell the height beforehand; the height then
    // comes from the data. A line cut short at the end is dropped: 2500 bytes at 1000 per line
    // make 2 lines, even if 3 were announced.
    auto linesOf = [](const TSaneFrame& f) {
        const int whole = int(f.Data.size() / f.BytesPerLine);
        return f.Lines >= 0 ? qMin(f.Lines, whole) : whole;
    };
    int height = linesOf(first);

    if (first.Format == TSaneFrame::Gray && frames.size() == 1) {
        if (height <= 0)
            return {};
        // Bytes of a line that carry picture: 1001 one-bit pixels need (1001 + 7) / 8 = 126. The
        // device's line may be longer because of padding, but a shorter one would mean reading
        // past it.
        const int need = depth == 1 ? (width + 7) / 8 : width * depth / 8;
        if (need > bpl)
            return {};
        QImage image;
        if (depth == 1) {
            // SANE's line art is PBM's: a bit 1 is black.
            image = QImage(width, height, QImage::Format_Mono);
            // Index 0 is white and index 1 black, so the bits can be copied as they are instead of
            // being inverted.
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        } else {
            image =
                QImage(width, height, depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16);
        }
        if (image.isNull())
            return {};
        const uchar* data = reinterpret_cast<const uchar*>(first.Data.constData());
        // Copied line by line because QImage pads its lines to 4 bytes while the device has a
        // padding of its own; the two line lengths need not agree.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data + qsizetype(y) * bpl, size_t(need));
        return image;
    }

    // Colour: one RGB frame, or the three frames of a three-pass scanner in any order.
    const uchar* planes[3] = {nullptr, nullptr, nullptr};
    int planeBpl[3] = {0, 0, 0};
    bool interleaved = false;
    if (first.Format == TSaneFrame::Rgb && frames.size() == 1) {
        interleaved = true;
        const int need = depth == 1 ? (3 * width + 7) / 8 : 3 * width * depth / 8;
        if (need > bpl)
            return {};
    } else {
        for (const TSaneFrame& f : frames) {
            if (f.Format < TSaneFrame::Red || f.PixelsPerLine != width || f.Depth != depth ||
                f.BytesPerLine <= 0)
                return {};
            // Red, Green and Blue must be consecutive in TFormat: c is then 0, 1 or 2, which is
            // also the byte position within an RGB888 pixel.
            const int c = f.Format - TSaneFrame::Red;
            planes[c] = reinterpret_cast<const uchar*>(f.Data.constData());
            planeBpl[c] = f.BytesPerLine;
            // The passes may differ in length; the picture ends with the shortest, so that each
            // line has all three colours.
            height = qMin(height, linesOf(f));
        }
        // Two frames, or three with a colour missing, are not a picture.
        if (!planes[0] || !planes[1] || !planes[2])
            return {};
    }
    if (height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    if (interleaved && depth == 8) {
        const uchar* data = reinterpret_cast<const uchar*>(first.Data.constData());
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data + qsizetype(y) * bpl, size_t(width) * 3);
        return image;
    }
    // The slower way, sample by sample: RGB of 1 or 16 bits, and three-pass frames of any accepted
    // depth.
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        if (interleaved) {
            const uchar* line = reinterpret_cast<const uchar*>(first.Data.constData()) + qsizetype(y) * bpl;
            for (int i = 0; i < 3 * width; ++i)
                out[i] = uchar(Sample(line, i, depth));
        } else {
            for (int c = 0; c < 3; ++c) {
                const uchar* line = planes[c] + qsizetype(y) * planeBpl[c];
                // Each pass fills every third byte: green (c = 1) of pixel 2 goes to out[7].
                for (int x = 0; x < width; ++x)
                    out[3 * x + c] = uchar(Sample(line, x, depth));
            }
        }
    }
    return image;
}

// ---- the scanner -------------------------------------------------------------------------

TScanner::TScanner() {
    bool expected = false;
    // Test and set in one step, so two threads creating a scanner at once cannot both succeed.
    if (!gInstance.compare_exchange_strong(expected, true))
        throw EScannerError(QStringLiteral("Only one scanner object is permitted"));
    FOwnsInstance = true;
}

// The device is closed before the place is given back, so the next object does not meet it still
// open.
TScanner::~TScanner() {
    CloseManager();
    if (FOwnsInstance)
        gInstance.store(false);
}

// Does nothing when already open, so the device list stays as it is until CloseManager has run;
// FDefault keeps its meaning as an index meanwhile.
void TScanner::OpenManager() {
    if (FInitialized)
        return;
    const SANE_Status status = StartSane();
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(QStringLiteral("Unable to start SANE: ") + Status(status));
    FInitialized = true;
    const SANE_Device** devices = nullptr;
    // Network scanners (sane-airscan, saned) are listed too.
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices) {
        // Takes back FInitialized, set above; otherwise the next call would return at once with an
        // empty list.
        CloseManager();
        throw EScannerError(QStringLiteral("Unable to list the scanners"));
    }
    FSources.clear();
    // The array ends with a null pointer and belongs to SANE, which may replace it at the next
    // listing; hence the strings are copied.
    for (const SANE_Device** d = devices; *d; ++d)
        FSources << TScanSource{Str((*d)->name), Str((*d)->vendor), Str((*d)->model), Str((*d)->type)};
    const QString remembered = TRegistry().ReadString(kScannerKey, QStringLiteral("DefaultSource"));
    // The first device stands in when the remembered one is not connected; -1 means there is none.
    FDefault = FSources.isEmpty() ? -1 : 0;
    for (int i = 0; i < FSources.size(); ++i)
        if (FSources.at(i).Name == remembered)
            FDefault = i;
}

void TScanner::CloseManager() {
    // SANE itself stays (see StartSane); the device is closed.
    CloseSource();
    FInitialized = false;
    FSources.clear();
    FDefault = -1;
}

// Leaves the manager open on success, so a following OpenSource uses the list just made.
bool TScanner::IsAvailable() {
    try {
        OpenManager();
    } catch (const EScannerError&) {
        return false;
    }
    return FDefault >= 0;
}

bool TScanner::SelectSource(const TChooser& chooser) {
    OpenManager();
    if (FSources.isEmpty())
        throw EScannerError(QStringLiteral("No scanner found"));
    const std::optional<int> chosen = chooser(FSources, FDefault);
    // Without a valid choice the earlier device stays selected, and open if it was.
    if (!chosen || *chosen < 0 || *chosen >= FSources.size())
        return false;
    // The open device belongs to the old choice; OpenSource opens the new one when it is needed.
    // The name is remembered rather than the index, since the order of the list may change between
    // runs.
    CloseSource();
    FDefault = *chosen;
    TRegistry().WriteString(kScannerKey, QStringLiteral("DefaultSource"), FSources.at(FDefault).Name);
    return true;
}

void TScanner::CloseSource() {
    if (FHandle) {
        // Ends a scan that may still be under way before the handle goes. Clearing FHandle makes a
        // second call harmless.
        sane_cancel(Handle(FHandle));
        sane_close(Handle(FHandle));
        FHandle = nullptr;
        FOpenName.clear();
    }
}

// Opens the selected device, or keeps it if it is open already, and reads its options afresh each
// time. The answer describes the device in its present state.
TScanCapabilities TScanner::OpenSource() {
    OpenManager();
    if (FDefault < 0)
        throw EScannerError(QStringLiteral("No scanner found"));
    const QString name = FSources.at(FDefault).Name;
    if (!FHandle || FOpenName != name) {
        CloseSource();
        SANE_Handle h = nullptr;
        // The name goes back to the local 8-bit encoding it was read from, since SANE finds the
        // device by it. FHandle and FOpenName are set after success, so a failed opening leaves no
        // device.
        const SANE_Status status = sane_open(name.toLocal8Bit().constData(), &h);
        if (status != SANE_STATUS_GOOD)
            throw ETwainError(QStringLiteral("Unable to open scanner %1: %2").arg(name, Status(status)));
        FHandle = h;
        FOpenName = name;
    }
    SANE_Handle h = Handle(FHandle);
    TScanCapabilities caps;
    const SANE_Option_Descriptor* d = nullptr;
    if (FindOption(h, SANE_NAME_SCAN_SOURCE, &d) >= 0)
        caps.Sources = StringList(d);
    d = nullptr;
    if (FindOption(h, SANE_NAME_SCAN_RESOLUTION, &d) >= 0) {
        double min = 0, max = 0;
        const QList<double> listed = Numbers(d, &min, &max);
        if (!listed.isEmpty()) {
            for (double v : listed)
                caps.Resolutions << qRound(v);
        } else {
            // For a range, usual values within its bounds are offered: 100 to 300 gives 100, 150,
            // 200, 240 and 300.
            for (int dpi : {75, 100, 150, 200, 240, 300, 400, 600})
                if (dpi >= min && dpi <= max)
                    caps.Resolutions << dpi;
        }
    }
    d = nullptr;
    QStringList modes;
    if (FindOption(h, SANE_NAME_SCAN_MODE, &d) >= 0)
        modes = StringList(d);
    if (!ModeValue(modes, TScanMode::Colour).isEmpty())
        caps.Modes << TScanMode::Colour;
    // A device that lists no modes is offered as grey, so that there is something to choose.
    if (!ModeValue(modes, TScanMode::Grey).isEmpty() || modes.isEmpty())
        caps.Modes << TScanMode::Grey;
    bool lineArt = !ModeValue(modes, TScanMode::LineArt).isEmpty();
    d = nullptr;
    if (!lineArt && FindOption(h, SANE_NAME_BIT_DEPTH, &d) >= 0) {
        // Devices without a line-art mode give one bit per sample in grey.
        double min = 0, max = 0;
        const QList<double> depths = Numbers(d, &min, &max);
        // Either a listed depth of 1 or a range reaching down to 1 will do. ApplySettings then
        // makes line art from the grey mode.
        lineArt = depths.contains(1.0) || (depths.isEmpty() && min <= 1);
    }
    if (lineArt)
        caps.Modes << TScanMode::LineArt;
    d = nullptr;
    double maxX = 0, maxY = 0, dummy = 0;
    // Sizes given in pixels cannot be compared with paper, so the maximum stays 0 and no page
    // sizes are offered.
    if (FindOption(h, SANE_NAME_SCAN_BR_X, &d) >= 0 && d->unit == SANE_UNIT_MM)
        Numbers(d, &dummy, &maxX);
    d = nullptr;
    if (FindOption(h, SANE_NAME_SCAN_BR_Y, &d) >= 0 && d->unit == SANE_UNIT_MM)
        Numbers(d, &dummy, &maxY);
    caps.MaxWidthMm = maxX;
    caps.MaxHeightMm = maxY;
    if (maxX > 0 && maxY > 0)
        for (const TPaper& paper : kPapers)
            if (paper.Width <= maxX + 0.5 && paper.Height <= maxY + 0.5)
                caps.PageSizes << QString::fromLatin1(paper.Name);
    return caps;
}

QString TScanner::SettingsKey() const {
    QString name = FDefault >= 0 ? FSources.at(FDefault).Name : QString();
    // One key per device; its name may hold ':' and '/', which key paths do not take.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return kScannerKey + u'\\' + name;
}

TScanSettings TScanner::LoadSettings() const {
    TScanSettings s;
    if (FDefault < 0)
        return s;
    TRegistry reg;
    const QString key = SettingsKey();
    s.Source = reg.ReadString(key, QStringLiteral("Source"));
    // 0 stands for "not set": ApplySettings then leaves the device's own resolution alone.
    s.Resolution = reg.ReadInteger(key, QStringLiteral("Resolution"), 0);
    // Clamped so that a stray stored number cannot become a value outside the enumeration: 7 is
    // read as 2.
    s.Mode = TScanMode(qBound(0, reg.ReadInteger(key, QStringLiteral("Mode"), int(TScanMode::Grey)), 2));
    s.PageSize = reg.ReadString(key, QStringLiteral("PageSize"));
    return s;
}

void TScanner::SaveSettings(const TScanSettings& settings) const {
    if (FDefault < 0)
        return;
    TRegistry reg;
    const QString key = SettingsKey();
    reg.WriteString(key, QStringLiteral("Source"), settings.Source);
    reg.WriteInteger(key, QStringLiteral("Resolution"), settings.Resolution);
    reg.WriteInteger(key, QStringLiteral("Mode"), int(settings.Mode));
    reg.WriteString(key, QStringLiteral("PageSize"), settings.PageSize);
}

// Needs an open device. Results of the single steps are not checked: an option the device lacks or
// refuses keeps its present value. Acquire therefore asks for the resolution afterwards.
void TScanner::ApplySettings(const TScanSettings& settings) {
    SANE_Handle h = Handle(FHandle);
    // The source goes first because changing it can change which other options are active and what
    // they accept; the lookups below then see the new state.
    if (!settings.Source.isEmpty())
        SetString(h, SANE_NAME_SCAN_SOURCE, settings.Source);
    const SANE_Option_Descriptor* d = nullptr;
    QStringList modes;
    if (FindOption(h, SANE_NAME_SCAN_MODE, &d) >= 0)
        modes = StringList(d);
    QString mode = ModeValue(modes, settings.Mode);
    // Line art on a device without such a mode: grey is selected and the depth set to 1 instead of
    // 8.
    const bool oneBitGrey = settings.Mode == TScanMode::LineArt && mode.isEmpty();
    if (oneBitGrey)
        mode = ModeValue(modes, TScanMode::Grey);
    if (!mode.isEmpty())
        SetString(h, SANE_NAME_SCAN_MODE, mode);
    // After the mode, since the mode may decide whether the depth can be set at all. Where it is
    // inactive, SetNumber does nothing.
    SetNumber(h, SANE_NAME_BIT_DEPTH, oneBitGrey ? 1 : 8);
    if (settings.Resolution > 0)
        SetNumber(h, SANE_NAME_SCAN_RESOLUTION, settings.Resolution);
    for (const TPaper& paper : kPapers) {
        if (settings.PageSize != QLatin1String(paper.Name))
            continue;
        // The paper is laid from the present top-left corner: A4 from (5, 0) ends at (215, 297).
        const double left = GetNumber(h, SANE_NAME_SCAN_TL_X).value_or(0);
        const double top = GetNumber(h, SANE_NAME_SCAN_TL_Y).value_or(0);
        SetNumber(h, SANE_NAME_SCAN_BR_X, left + paper.Width);
        SetNumber(h, SANE_NAME_SCAN_BR_Y, top + paper.Height);
    }
    if (settings.PageSize.isEmpty()) {
        // The whole scan area.
        SetNumber(h, SANE_NAME_SCAN_TL_X, 0);
        SetNumber(h, SANE_NAME_SCAN_TL_Y, 0);
        d = nullptr;
        double min = 0, max = 0;
        if (FindOption(h, SANE_NAME_SCAN_BR_X, &d) >= 0) {
            Numbers(d, &min, &max);
            SetNumber(h, SANE_NAME_SCAN_BR_X, max);
        }
        d = nullptr;
        if (FindOption(h, SANE_NAME_SCAN_BR_Y, &d) >= 0) {
            Numbers(d, &min, &max);
            SetNumber(h, SANE_NAME_SCAN_BR_Y, max);
        }
    }
}

// Reads one frame that sane_start has begun. LastFrame means the page is complete, Frame that
// another pass follows, Cancelled that the data is to be thrown away; device errors are thrown.
TScanner::TRead TScanner::ReadFrame(TSaneFrame& frame) {
    SANE_Handle h = Handle(FHandle);
    SANE_Parameters p;
    SANE_Status status = sane_get_parameters(h, &p);
    // What fails once the clerk cancelled is the cancel taking effect, not the device.
    if (status != SANE_STATUS_GOOD && FCancel.load())
        return TRead::Cancelled;
    if (status != SANE_STATUS_GOOD)
        throw ETwainError(QStringLiteral("Unable to read the scan parameters: ") + Status(status));
    // Checked before the cast, so that only the five basic formats, grey, RGB and the single
    // colours, reach TFormat.
    if (p.format > SANE_FRAME_BLUE)
        throw ETwainError(QStringLiteral("Unsupported frame format %1").arg(int(p.format)));
    frame.Format = TSaneFrame::TFormat(p.format);
    frame.BytesPerLine = p.bytes_per_line;
    frame.PixelsPerLine = p.pixels_per_line;
    frame.Lines = p.lines;
    frame.Depth = p.depth;
    // Saves growing the data step by step when the height is known; a line count of -1 reserves
    // nothing.
    if (p.lines > 0 && p.bytes_per_line > 0)
        frame.Data.reserve(qsizetype(p.lines) * p.bytes_per_line);
    std::vector<SANE_Byte> buffer(256 * 1024);
    // A read may return less than the buffer holds, so length decides what is appended, and the
    // end of the frame is told by the status rather than by a short read.
    for (;;) {
        SANE_Int length = 0;
        status = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status == SANE_STATUS_CANCELLED || (status != SANE_STATUS_GOOD && FCancel.load()))
            return TRead::Cancelled;
        if (status != SANE_STATUS_GOOD)
            throw ETwainError(QStringLiteral("Scanning failed: ") + Status(status));
        frame.Data.append(reinterpret_cast<const char*>(buffer.data()), length);
    }
    return p.last_frame ? TRead::LastFrame : TRead::Frame;
}

// Returns the number of pages handed over, also after a cancel. The callback runs on this thread,
// and the next page is not started until it returns. An exception, from here or from the callback,
// leaves earlier pages delivered.
int TScanner::Acquire(const TScanSettings& settings, const TPageCallback& callback) {
    // Clears a request left from an earlier run; one made before this line has no effect on the
    // new run.
    FCancel.store(false);
    if (!FHandle)
        OpenSource();
    ApplySettings(settings);
    SANE_Handle h = Handle(FHandle);
    // Read back rather than taken from the settings, because the device may have chosen another
    // value. 0 means that it does not tell.
    const int dpi = qRound(GetNumber(h, SANE_NAME_SCAN_RESOLUTION).value_or(0));
    const bool feeder = IsFeeder(settings.Source);
    // A run ends with a cancel whatever its way out: that is how SANE ends a batch.
    struct TEnd {
        SANE_Handle H;
        ~TEnd() { sane_cancel(H); }
    } end{h};
    int pages = 0;
    while (!FCancel.load()) {
        // One page: one frame, or three of a three-pass scanner.
        QList<TSaneFrame> frames;
        for (;;) {
            const SANE_Status status = sane_start(h);
            // The normal end of a stack, or 0 pages if the feeder was empty from the start. In the
            // middle of a page the same status is an error.
            if (status == SANE_STATUS_NO_DOCS && frames.isEmpty())
                return pages; // the feeder is empty
            if (status == SANE_STATUS_CANCELLED || (status != SANE_STATUS_GOOD && FCancel.load()))
                return pages;
            if (status != SANE_STATUS_GOOD)
                throw ETwainError(QStringLiteral("Unable to start the scan: ") + Status(status));
            TSaneFrame frame;
            const TRead read = ReadFrame(frame);
            if (read == TRead::Cancelled || FCancel.load())
                return pages; // a page half read is no page
            frames << frame;
            // Three frames make a full page even if the last is not marked as such.
            if (read == TRead::LastFrame || frames.size() >= 3)
                break;
        }
        const QImage page = SaneFramesToImage(frames);
        if (page.isNull())
            throw ETwainError(QStringLiteral("The scanner delivered no picture"));
        ++pages;
        callback(page, dpi);
        // Anything but a feeder would scan the same sheet again and again.
        if (!feeder)
            break;
    }
    return pages;
}

void TScanner::RequestCancel() {
    // Set before the cancel below: a read or start that fails because of it then finds the flag
    // and ends quietly instead of reporting a device error.
    FCancel.store(true);
    // SANE lets a scan be cancelled from another thread while it reads.
    if (FHandle)
        sane_cancel(Handle(FHandle));
}
