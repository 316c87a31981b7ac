#pragma once

#include "platform/utComponentTree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// Reader and writer of component streams in the binary form of form resources and in
// the readable text form.
//
// Binary form: each root component starts with the signature "TPF0"; then the optional
// flag byte (0xF0 | flags, followed by the child position when that flag is set), the
// class name and the name as short strings (a length byte and GBK bytes), the properties
// (a short-string name and a typed value each) up to a zero byte, the children up to a
// zero byte. A layout in the component-sequence form is several such roots in a row.
//
// Text form (files are UTF-8; GBK files are read too):
//   object Name: TClass          (or "inherited", "inline"; "object TClass" without a
//     Left = 8                    name; "[n]" after the class gives the child position)
//     Caption = '名称'#13#10'第二行' + 'continued'
//     Anchors = [akLeft, akTop]
//     Lines.Strings = (
//       'first'
//       'second')
//     Picture.Data = {
//       0A5442...}
//     Columns = <
//       item
//         FieldName = 'DKBH'
//       end>
//     object Child: TLabel
//     end
//   end
// Integers are decimal ("$" hex is read too). Floats carry a "." or an exponent and a
// suffix for their kind: none Extended, "s" Single, "r" Double, "d" Date, "c" Currency
// (written as the exact decimal amount). Identifiers True, False, nil and Null are the
// value kinds of those names. A string gets the kind a text layout gives it (short GBK
// string up to 255 bytes, long GBK string beyond, wide string when GBK cannot hold it);
// a string of another kind carries a prefix glued to its first quote or #: S'…' short,
// L'…' long, W'…' wide, U'…' UTF-8. The writer produces one canonical text for a tree,
// so text → binary → text and binary → text → binary give back the input exactly
// (integers in the binary form take their narrowest kind, as every writer does).

// Guards against hostile or damaged input: nothing is allocated from a count the input
// claims, and these bound the work a stream can ask for.
struct TStreamLimits {
    int MaxDepth = 64;               // nesting of components and of lists/collections
    qsizetype MaxBytes = 64 << 20;   // size of one stream or text
    qsizetype MaxElements = 1 << 20; // components, properties and values of one read
};

// Reads root components one after another from a binary stream. Every failure is an
// EQxError naming the byte offset; the reader never reads outside the data.
class TComponentStreamReader {
public:
    // The reader keeps a (shared) copy of the data, so a temporary may be passed.
    explicit TComponentStreamReader(const QByteArray& data, const TStreamLimits& limits = {});

    bool AtEnd() const { return FPos >= FData.size(); }
    qsizetype Position() const { return FPos; }
    void Seek(qsizetype position);

    // One root component ("TPF0" and the component). Throws EQxError.
    TStreamComponent ReadRoot();

    // One root component; on a failure the damaged component is left out (with
    // everything after it in this root), what was read before it is kept, and the
    // reason is returned in error. hasRoot is false when not even the root's own
    // properties could be read.
    TStreamComponent ReadRootTolerant(bool& hasRoot, QString& error);

    // Moves to the next "TPF0" at or after from; false (and at the end) when none.
    bool SkipToSignature(qsizetype from);

private:
    friend class TBinaryComponentParser;
    QByteArray FData;
    qsizetype FPos = 0;
    TStreamLimits FLimits;
};

namespace ComponentStream {

inline constexpr char kSignature[] = "TPF0";

// True when the bytes start with the binary signature.
bool IsBinary(QByteArrayView data);

// Every root of a binary stream (one or a sequence). Throws EQxError.
std::vector<TStreamComponent> ReadBinary(QByteArrayView data, const TStreamLimits& limits = {});

// The binary form of the roots, each with its own signature. Throws EQxError when the
// tree cannot be stored (names longer than 255 bytes, a value out of its kind's range).
QByteArray WriteBinary(const TStreamComponent& root);
QByteArray WriteBinary(const std::vector<TStreamComponent>& roots);

// Every root of a text layout. Throws EQxError with the line number.
std::vector<TStreamComponent> ReadText(const QString& text, const TStreamLimits& limits = {});

// The canonical text form. Throws EQxError for trees the text form cannot hold (names
// that are not identifiers, NaN or infinite floats).
QString WriteText(const TStreamComponent& root);
QString WriteText(const std::vector<TStreamComponent>& roots);

// The text of a layout file: UTF-8 (with or without a byte-order mark), UTF-16 with a
// byte-order mark, otherwise GBK.
QString DecodeTextFile(const QByteArray& bytes);

// Converts a file's content to the binary form: binary input is checked and returned
// as it is, text input is compiled. Throws EQxError.
QByteArray ToBinary(const QByteArray& fileContent);

// Gives the narrowest integer kinds (what a trip through the text form gives).
void NormalizeIntegers(TStreamComponent& root);

} // namespace ComponentStream
