// Fuzzes the binary component-stream reader, and checks on whatever it accepts that the
// writers give back an equal tree: binary → binary, and binary → text → binary.
#include "platform/qxError.h"
#include "platform/utComponentStream.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The tolerant sequence reading the layout loader does: it must always get to the end.
    TComponentStreamReader reader(QByteArray::fromRawData(input.data(), input.size()));
    int rounds = 0;
    while (!reader.AtEnd()) {
        const qsizetype start = reader.Position();
        bool hasRoot = false;
        QString error;
        reader.ReadRootTolerant(hasRoot, error);
        if (!error.isEmpty())
            reader.SkipToSignature(start + 4);
        Check(reader.Position() > start || reader.AtEnd());
        Check(++rounds <= int(size));
    }

    std::vector<TStreamComponent> roots;
    try {
        roots = ComponentStream::ReadBinary(input);
    } catch (const EQxError&) {
        return 0;
    }

    QByteArray binary;
    try {
        binary = ComponentStream::WriteBinary(roots);
    } catch (const EQxError&) {
        return 0; // names that grew past 255 bytes when undecodable bytes were replaced
    }
    const std::vector<TStreamComponent> again = ComponentStream::ReadBinary(binary);
    Check(again == roots);
    Check(ComponentStream::WriteBinary(again) == binary);

    QString text;
    try {
        text = ComponentStream::WriteText(roots);
    } catch (const EQxError&) {
        return 0; // trees the text form cannot hold are refused, not mangled
    }
    std::vector<TStreamComponent> fromText;
    try {
        fromText = ComponentStream::ReadText(text);
    } catch (const EQxError&) {
        Check(false);
    }
    for (TStreamComponent& root : roots)
        ComponentStream::NormalizeIntegers(root);
    Check(fromText == roots);
    return 0;
}
