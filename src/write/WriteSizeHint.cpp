#include "write/WriteSizeHint.h"

#include "read/GaebP2000.h"

#include <algorithm>

namespace {

// Markup, keys and numbers around each item in either format.
constexpr std::size_t kPerItem = 320;
constexpr std::size_t kPerRun = 48;
constexpr std::size_t kPerPara = 40;

// A long text not read yet is not read for a hint; the buffer grows if need be.
std::size_t TextSize(const TLangtext& Text)
{
    if (!Text.IsRead())
        return 0;
    const TRichText& Paras = Text.Paras();
    std::size_t n = 0;
    for (const TRichPara& p : Paras) {
        n += kPerPara;
        for (const TRun& r : p.Runs)
            n += r.Text.size() + r.Text.size() / 8 + kPerRun;
    }
    return n;
}

// A raw text as written: each of its lines gets the indentation of its key
// (the blocks above the item, the item's block and its description) and a
// line end. Measured as the item holds it, or on the bytes of its block, so
// that no text is decoded for a hint.
template <typename TChar>
std::size_t RawSize(std::basic_string_view<TChar> Raw, std::size_t Depth)
{
    if (Raw.empty())
        return 0;
    const std::size_t lines = 1 + static_cast<std::size_t>(std::count(Raw.begin(), Raw.end(), TChar('\n')));
    return Raw.size() + lines * (2 * (Depth + 6) + 2);
}

std::size_t KurztextRawSize(const TGaebItem& Item, std::size_t Depth)
{
    return RawSize(std::u16string_view(Item.KurztextRaw), Depth) + RawSize(P2KurztextStored(Item), Depth);
}

std::size_t LangtextRawSize(const TGaebItem& Item, std::size_t Depth)
{
    return RawSize(std::u16string_view(Item.LangtextRaw), Depth) + RawSize(P2LangtextStored(Item), Depth);
}

std::size_t ItemsSize(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::size_t Depth)
{
    std::size_t n = 0;
    for (const auto& item : Items) {
        // A raw text is written in place of the text it stands for, never beside it.
        const std::size_t langRaw = LangtextRawSize(*item, Depth);
        n += kPerItem + std::max(item->Kurztext.size(), KurztextRawSize(*item, Depth))
            + (langRaw == 0 ? TextSize(item->Langtext) : langRaw) + ItemsSize(item->Children, Depth + 1);
    }
    return n;
}

} // namespace

std::size_t EstimateWrittenSize(const TGaebDoc& Doc)
{
    return 4096 + Doc.XmlOwnRaw.size() + Doc.XmlAddTextRaw.size() + TextSize(Doc.Vorbemerkungen) + ItemsSize(Doc.Items, 0);
}
