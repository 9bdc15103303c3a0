// Arbitrary bytes through the whole GAEB 2000 reading chain, without files:
// character set detection, block parser and document builder. The same bytes
// parsed as a Windows-1252 file (in place, as LoadP2000 does) must give the
// tree their decoded text gives.

#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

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

// Same names, keys and values in the same order, walked without recursion.
void CheckSameTree(const TP2Node& A, const TP2Node& B)
{
    std::vector<std::pair<const TP2Node*, const TP2Node*>> pending{{&A, &B}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->Decode(a->Name) != b->Decode(b->Name) || a->Keys.size() != b->Keys.size()
            || a->Children.size() != b->Children.size())
            std::abort();
        for (std::size_t i = 0; i < a->Keys.size(); ++i)
            if (a->Decode(a->Keys[i].first) != b->Decode(b->Keys[i].first)
                || a->Decode(a->Keys[i].second) != b->Decode(b->Keys[i].second))
                std::abort();
        for (std::size_t i = 0; i < a->Children.size(); ++i)
            pending.emplace_back(a->Children[i].get(), b->Children[i].get());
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

    const std::unique_ptr<TP2Node> fromBytes = ParseP2000Cp1252(TBytes(bytes));
    CheckSameTree(*fromBytes, *ParseP2000(Cp1252ToString(bytes)));
    return 0;
}
