// Arbitrary bytes through the whole GAEB 2000 reading chain, without files:
// character set detection, block parser and document builder.

#include "read/GaebP2000.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Every item refers to a block of the tree and to the range that holds it.
void CheckItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, const TGaebItem* Parent)
{
    for (const auto& item : Items) {
        if (item->Parent != Parent || item->Source == nullptr)
            std::abort();
        if (item->Kind != gkBereich && !item->Children.empty())
            std::abort();
        CheckItems(item->Children, item.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TGaebDoc> doc = BuildP2000Doc(ParseP2000(DecodeP2000Text(bytes)));
    CheckItems(doc->Items, nullptr);
    volatile double total = doc->Total();
    (void)total;
    return 0;
}
