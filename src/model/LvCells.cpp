/*
 * Builds the text of each cell of an LV row and counts positions without a unit price; amounts go
 * through FormatGrouped. LvCellText chooses the text by column and item kind. Only positions show
 * quantity, unit and prices, a range shows its total only when PricedLv is set, and a remark shows
 * a caption in the description column.
 */
#include "model/LvCells.h"

#include "model/NumberFormat.h"

#include <cmath>

namespace {

// A remark's row shows at most this many characters of its text.
constexpr std::size_t kRemarkCaptionLength = 160;

// Recurses into the children of every item, so positions nested inside ranges are counted too.
int CountWithoutEP(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    int n = 0;
    for (const auto& item : Items) {
        if (item->Kind == gkPosition && !item->HasEP)
            ++n;
        n += CountWithoutEP(item->Children);
    }
    return n;
}

} // namespace

std::u16string PriceText(double EP)
{
    // Three decimals only when EP × 100 is more than 1e-7 away from a whole number, so 12.345
    // shows as 12,345 and 12.34 as 12,34.
    const double cents = EP * 100;
    return FormatGrouped(EP, std::abs(cents - std::round(cents)) > 1e-7 ? 3 : 2);
}

std::u16string RemarkCaption(const TGaebItem& Remark)
{
    std::u16string text = Remark.Kurztext.empty() ? Trim(ParasToPlain(Remark.Langtext)) : Remark.Kurztext;
    if (text.size() > kRemarkCaptionLength)
        text.resize(kRemarkCaptionLength);
    return u"Hinweis: " + text;
}

std::u16string LvCellText(const TGaebItem& Item, int Col, bool PricedLv)
{
    switch (Col) {
    case lcOZ:
        return Item.OZ;
    case lcBez:
        return Item.Kind == gkHinweis ? RemarkCaption(Item) : Item.Kurztext;
    case lcMenge:
        return Item.Kind == gkPosition && Item.HasMenge ? FormatGrouped(Item.Menge, 3) : std::u16string();
    case lcME:
        return Item.Kind == gkPosition ? Item.ME : std::u16string();
    case lcEP:
        return Item.Kind == gkPosition && Item.HasEP ? PriceText(Item.EP) : std::u16string();
    case lcGP:
        if (Item.Kind == gkBereich)
            return PricedLv ? FormatGrouped(Item.Total(), 2) : std::u16string();
        if (Item.Kind == gkPosition) {
            // An excluded position shows this text instead of a total, even when it has a unit
            // price.
            if (Item.Excluded)
                return u"nur EP";
            double v = 0;
            // The cell stays empty when there is no unit price or PosTotal yields no total.
            if (Item.HasEP && Item.PosTotal(v))
                return FormatGrouped(v, 2);
        }
        return {};
    default:
        return {};
    }
}

int CountPositionsWithoutEP(const TGaebDoc& Doc)
{
    return CountWithoutEP(Doc.Items);
}
