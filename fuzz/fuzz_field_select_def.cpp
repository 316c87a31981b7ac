// Fuzzes the reader of field-selection definitions (the XML files beside the program
// that list the optional columns of a detail table): it either gives a tree or refuses
// with an error, and the tree it gives is no deeper than it allows.
#include "platform/qxError.h"
#include "sheets/windows/utFieldSelectDef.h"

#include <cstdint>
#include <cstdlib>

namespace {

int Depth(const QList<TFieldSelectNode>& nodes) {
    int deepest = 0;
    for (const TFieldSelectNode& node : nodes)
        deepest = std::max(deepest, 1 + Depth(node.Children));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TFieldSelectDef def = TFieldSelectDef::Parse(input);
        if (Depth(def.Nodes) > 64)
            std::abort();
    } catch (const EQxError&) {
        // A definition refused with its message is the expected answer to most inputs.
    }
    return 0;
}
