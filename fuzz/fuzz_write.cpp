// A GAEB 2000 document built from arbitrary bytes, written in both formats and
// both modes. The GAEB 2000 text must read back to as many items, the XML text
// must be well-formed, and a prices CSV made of the same bytes must either
// apply or raise EGaebError.

#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"
#include "write/GaebWriter.h"
#include "write/PriceCsv.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::size_t CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    std::size_t n = Items.size();
    for (const auto& item : Items)
        n += CountItems(item->Children);
    return n;
}

void CheckXml(const std::u16string& Text)
{
    const std::string utf8 = U16ToUtf8(Text);
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        std::abort();
}

// Any fixed time: the dates do not matter here, and a fixed one keeps runs reproducible.
const TDateTime Stamp {2026, 1, 2, 3, 4, 5};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TGaebDoc> doc = BuildP2000Doc(ParseP2000(DecodeP2000Text(bytes)));

    const std::size_t items = CountItems(doc->Items);
    const std::u16string p2 = WriteP2000Text(*doc, wmSave, Stamp);
    std::unique_ptr<TP2Node> again = ParseP2000(p2);
    std::unique_ptr<TGaebDoc> back = TP2Builder().Build(*again);
    if (CountItems(back->Items) != items)
        std::abort();
    WriteP2000Text(*doc, wmAngebot, Stamp);
    CheckXml(WriteXmlText(*doc, wmSave, Stamp));
    CheckXml(WriteXmlText(*doc, wmAngebot, Stamp));

    try {
        ApplyPriceCsv(*doc, std::string(bytes));
        CheckXml(WriteXmlText(*doc, wmAngebot, Stamp));
    } catch (const EGaebError&) {
    }
    return 0;
}
