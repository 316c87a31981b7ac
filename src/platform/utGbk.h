#pragma once

#include <QByteArray>
#include <QString>

// Texts of the configuration and the case databases are measured in bytes of the
// simplified-Chinese multi-byte code page (GBK): a Chinese character counts two.
namespace Gbk {

// Bytes the text takes in the code page. We write GB18030, the superset of GBK that
// keeps every GBK character's two bytes and can also hold characters GBK lacks
// (four bytes each), so nothing a clerk types is lost when a text leaves the program.
int ByteLength(const QString& text);

QByteArray Encode(const QString& text);
QString Decode(const QByteArray& bytes);

// The longest prefix of the text that fits into maxBytes GBK bytes, never splitting
// a character or a surrogate pair.
QString Truncate(const QString& text, int maxBytes);

// True when the bytes are well-formed UTF-8 (used to tell UTF-8 files from GBK files).
bool IsValidUtf8(const QByteArray& bytes);

// Whether a text file's bytes are UTF-8 rather than GBK: a byte-order mark, or
// non-ASCII bytes that are (all but a stray few, an editor's slip) well-formed UTF-8
// sequences. GBK text reads as a run of broken sequences; plain ASCII counts as GBK.
bool LooksUtf8(const QByteArray& bytes);

// A text file's content as LooksUtf8 decides: UTF-8 without its byte-order mark, else
// GBK. utf8, when given, tells which was used.
QString DecodeText(const QByteArray& bytes, bool* utf8 = nullptr);

} // namespace Gbk
