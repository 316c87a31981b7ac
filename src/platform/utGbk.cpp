#include "utGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {
// GB18030 is a superset of GBK with the same encoding of every GBK character; it is
// the name every converter knows. Characters outside GBK (emoji and the like) get
// four-byte GB18030 codes there, which is what a modern reader of the file expects.
constexpr const char* kCodec = "GB18030";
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

} // namespace Gbk
