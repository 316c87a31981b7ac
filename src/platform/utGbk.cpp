#include "utGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
// GB18030 is a superset of GBK with the same encoding of every GBK character; it is
// the name every converter knows. Characters outside GBK (emoji and the like) get
// four-byte GB18030 codes there, which is what a modern reader of the file expects.
constexpr const char* kCodec = "GB18030";

// Counts what the non-ASCII bytes look like as UTF-8: complete multi-byte sequences
// and bytes that belong to none.
void CountUtf8(const QByteArray& bytes, int& sequences, int& strays) {
    sequences = strays = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        bool whole = length > 0 && i + length <= n;
        for (int k = 1; whole && k < length; ++k)
            whole = (p[i + k] & 0xC0) == 0x80;
        if (length == 1) {
            ++i;
        } else if (whole) {
            ++sequences;
            i += length;
        } else {
            ++strays;
            ++i;
        }
    }
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
} // namespace

QByteArray Encode(const QString& text) {
    QStringEncoder encoder(kCodec);
    if (!encoder.isValid())
        return text.toUtf8();
    return encoder.encode(text);
}

QString Decode(const QByteArray& bytes) {
    QStringDecoder decoder(kCodec);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

int ByteLength(const QString& text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? int(text.size()) : int(Encode(text).size());
}

QString Truncate(const QString& text, int maxBytes) {
    if (ByteLength(text) <= maxBytes)
        return text;
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int width = text.at(i).unicode() < 0x80 ? 1 : int(Encode(text.mid(i, units)).size());
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += units;
    }
    return text.left(i);
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

bool LooksUtf8(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom))
        return true;
    int sequences = 0;
    int strays = 0;
    CountUtf8(bytes, sequences, strays);
    return sequences > 0 && strays * 4 <= sequences;
}

QString DecodeText(const QByteArray& bytes, bool* utf8) {
    const bool isUtf8 = LooksUtf8(bytes);
    if (utf8)
        *utf8 = isUtf8;
    if (!isUtf8)
        return Decode(bytes);
    return QString::fromUtf8(bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes);
}

} // namespace Gbk
