// Arbitrary bytes through the GAEB 90 reader: code page choice, records,
// ranges opened and closed, long texts turned into paragraphs, and the
// document written on as GAEB DA XML. Only EGaebError may come out; the tree
// must hang together, the warnings stay few and the XML be well-formed.

#include "model/GaebError.h"
#include "read/Gaeb90.h"
#include "read/GaebCodepage.h"
#include "write/GaebWriter.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const TDateTime Stamp {2026, 1, 2, 3, 4, 5};

void CheckItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, const TGaebItem* Parent, int Depth)
{
    if (Depth > 64)
        std::abort();
    for (const auto& item : Items) {
        if (item->Parent != Parent || (item->Kind != gkBereich && !item->Children.empty()))
            std::abort();
        const TLangtext::TPeek text = item->Langtext.Peek();
        for (const TRichPara& p : *text)
            if (p.IsImage())
                std::abort();
        CheckItems(item->Children, item.get(), Depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TGaebDoc> doc;
    try {
        doc = ReadGaeb90(TBytes(bytes));
    } catch (const EGaebError&) {
        return 0;
    }
    if (doc->FileFormat != gfGaeb90 || doc->LoadWarnings.size() > 40)
        std::abort();
    CheckItems(doc->Items, nullptr, 0);
    volatile double total = doc->Total();
    (void)total;
    const std::string xml = U16ToUtf8(WriteXmlText(*doc, wmAngebot, Stamp));
    pugi::xml_document check;
    if (!check.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        std::abort();
    return 0;
}
