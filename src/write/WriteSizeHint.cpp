#include "write/WriteSizeHint.h"

namespace {

// Markup, keys and numbers around each item in either format.
constexpr std::size_t kPerItem = 320;
constexpr std::size_t kPerRun = 48;
constexpr std::size_t kPerPara = 40;

std::size_t TextSize(const TRichText& Paras)
{
    std::size_t n = 0;
    for (const TRichPara& p : Paras) {
        n += kPerPara;
        for (const TRun& r : p.Runs)
            n += r.Text.size() + r.Text.size() / 8 + kPerRun;
    }
    return n;
}

std::size_t ItemsSize(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    std::size_t n = 0;
    for (const auto& item : Items) {
        n += kPerItem + 2 * item->Kurztext.size() + item->KurztextRaw.size() + item->LangtextRaw.size()
            + TextSize(item->Langtext) + ItemsSize(item->Children);
    }
    return n;
}

} // namespace

std::size_t EstimateWrittenSize(const TGaebDoc& Doc)
{
    return 4096 + Doc.XmlOwnRaw.size() + Doc.XmlAddTextRaw.size() + TextSize(Doc.Vorbemerkungen) + ItemsSize(Doc.Items);
}
