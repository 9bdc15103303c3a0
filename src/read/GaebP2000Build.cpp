// The document builder for GAEB 2000 block trees: award data, address,
// preliminary remarks, OZ breakdown and the tree of ranges, positions and
// remarks.

#include "read/GaebP2000.h"

#include "read/GaebRtf.h"
#include "read/ReadLimits.h"

#include <charconv>
#include <string>

namespace {

// An OZ part is a few characters wide (GAEB 2000 ordinal numbers have at most
// 14). A wider "Laenge" cannot be meant and would only pad OZs to absurd
// lengths, so it counts as width 0 like any other unusable value.
constexpr int kMaxOZPartWidth = 64;

// "Laenge" as a width: trimmed decimal integer, 0 when it is none or out of range.
int ReadWidth(std::u16string_view S)
{
    const std::u16string_view t = TrimView(S);
    std::string ascii;
    ascii.reserve(t.size());
    for (char16_t c : t) {
        if (c > 0x7F)
            return 0;
        ascii += static_cast<char>(c);
    }
    int value = 0;
    const char* last = ascii.data() + ascii.size();
    auto [ptr, ec] = std::from_chars(ascii.data(), last, value);
    if (ec != std::errc() || ptr != last || value < 0 || value > kMaxOZPartWidth)
        return 0;
    return value;
}

// A plain header value: writers escape its "&" as "&#38;", so references are decoded.
std::u16string HeaderValue(const TP2Node& Node, std::string_view Key)
{
    return Trim(DecodeEntities(Node.Val(Key)));
}

// Counts what a range left out by the depth limit holds, as BuildItems would
// have read it: ranges in ranges, and the positions and remarks in them.
void CountDropped(const TP2Node& Range, TDroppedItems& Dropped)
{
    std::vector<const TP2Node*> pending{&Range};
    while (!pending.empty()) {
        const TP2Node* range = pending.back();
        pending.pop_back();
        ++Dropped.Ranges;
        for (const auto& child : range->Children) {
            if (SameTextAscii(child->Name, "LVBereich"))
                pending.push_back(child.get());
            else if (SameTextAscii(child->Name, "Position"))
                ++Dropped.Positions;
            else if (SameTextAscii(child->Name, "Hinweis") || SameTextAscii(child->Name, "ZusText"))
                ++Dropped.Remarks;
        }
    }
}

std::vector<std::u16string> ReadAddress(const TP2Node& Adresse)
{
    std::vector<std::u16string> lines;
    for (std::string_view key : {"Name1", "Name2", "Name3", "Name4", "Strasse"}) {
        std::u16string line = HeaderValue(Adresse, key);
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    std::u16string town = Trim(HeaderValue(Adresse, "PLZ") + u" " + HeaderValue(Adresse, "Ort"));
    if (!town.empty())
        lines.push_back(std::move(town));
    return lines;
}

// Each ZusText block of the award: its text, headed by a bold line when it has a heading.
TRichText ReadPreliminaryRemark(const TP2Node& ZusText)
{
    TRichText paras = TextToParas(ZusText.Val("Text"));
    const std::u16string heading = Trim(ZusText.Val("Ueberschr"));
    if (!heading.empty()) {
        TRichPara head;
        head.Runs.push_back(MakeRun(heading, TRunStyle{rsBold}));
        paras.insert(paras.begin(), std::move(head));
    }
    return paras;
}

void ReadQuantitiesAndPrices(const TP2Node& Block, TGaebItem& Item)
{
    Item.HasMenge = ParseGaebNumber(Block.Val("Menge"), Item.Menge);
    Item.ME = Trim(DecodeEntities(Block.Val("ME")));
    Item.HasEP = ParseGaebNumber(Block.Val("EP"), Item.EP);
    Item.HasGP = ParseGaebNumber(Block.Val("GB"), Item.GP);
}

void ReadProvisional(const TP2Node& Block, TGaebItem& Item)
{
    Item.BedarfRaw = Trim(Block.Val("Bedarf"));
    if (Item.BedarfRaw.empty())
        return;
    if (SameTextAscii(Item.BedarfRaw, u"M")) {
        Item.Bedarf = u"Bedarfsposition mit GB";
    } else {
        Item.Bedarf = u"Bedarfsposition ohne GB";
        Item.Excluded = true;
    }
}

// Alternative positions: ZZGruppeNr names the group, ZZLfdNr the alternative
// within it (empty or 0 for the base position), as ALNGroupNo/ALNSerNo do in
// GAEB DA XML. Alternatives count in no total.
void ReadAlternative(const TP2Node& Block, TGaebItem& Item)
{
    Item.AltGruppeNr = Block.Val("ZZGruppeNr");
    Item.AltLfdNr = Block.Val("ZZLfdNr");
    const std::u16string group = Trim(Item.AltGruppeNr);
    if (group.empty())
        return;
    const std::u16string serial = Trim(Item.AltLfdNr);
    if (!serial.empty() && serial != u"0") {
        Item.PosLabel = u"Wahlposition (Gruppe " + group + u")";
        Item.Excluded = true;
    } else {
        Item.PosLabel = u"Grundposition (Gruppe " + group + u")";
    }
}

// Where the builder finds an item's texts in its block, as stored. A
// Langtext key directly in a position block is not part of the format.
std::string_view KurztextIn(TGaebItemKind Kind, const TP2Node& Block)
{
    // Some programs give a range its title only as a text block (BezTx,
    // plain or RTF) and no Bez line.
    if (Kind == gkBereich) {
        const std::string_view bez = Block.ValBytes("Bez");
        return bez.empty() ? Block.ValBytes("BezTx") : bez;
    }
    const TP2Node* descr = Block.Child("Beschreibung");
    std::string_view raw = descr ? descr->ValBytes("Kurztext") : std::string_view();
    if (raw.empty() && Kind == gkPosition)
        raw = Block.ValBytes("Kurztext");
    return raw;
}

std::string_view LangtextIn(TGaebItemKind Kind, const TP2Node& Block)
{
    if (Kind == gkBereich)
        return {};
    const TP2Node* descr = Block.Child("Beschreibung");
    std::string_view raw = descr ? descr->ValBytes("Langtext") : std::string_view();
    if (raw.empty() && Kind == gkHinweis)
        raw = Block.ValBytes("Text");
    return raw;
}

void ReadLangtext(const TGaebItem& Item, TRichBuilder& Into)
{
    ReadTextInto(P2LangtextRaw(Item), Into);
}

// Short and long text of an item; the raw texts stay in the tree, and the long
// text is read from there when it is first asked for.
void ReadTexts(const TP2Node& Block, TGaebItem& Item)
{
    Item.Kurztext = TextToPlain(Block.Decode(KurztextIn(Item.Kind, Block)));
    Item.KurztextOrig = Item.Kurztext;
    if (!LangtextIn(Item.Kind, Block).empty())
        Item.Langtext.Defer(&ReadLangtext, Item);
}

} // namespace

std::unique_ptr<TGaebDoc> TP2Builder::Build(const TP2Node& Root)
{
    auto doc = std::make_unique<TGaebDoc>();
    doc->SourceFormat = u"GAEB 2000";
    doc->FileFormat = gfP2000;

    const TP2Node* base = Root.Child("GAEB");
    if (!base)
        base = &Root;
    if (const TP2Node* info = base->Child("GAEBInfo"))
        doc->ProgSystem = Trim(info->Val("ProgSystem"));
    if (const TP2Node* prj = base->Child("PrjInfo")) {
        doc->PrjName = HeaderValue(*prj, "Name");
        doc->PrjBez = HeaderValue(*prj, "Bez");
        doc->Waehrung = Trim(prj->Val("Wae"));
    }

    const TP2Node* vergabe = base->Child("Vergabe");
    if (!vergabe)
        return doc;
    doc->DP = Trim(vergabe->Val("DP"));
    if (const TP2Node* vergabeInfo = vergabe->Child("VergabeInfo")) {
        std::u16string wae = Trim(vergabeInfo->Val("Wae"));
        if (!wae.empty())
            doc->Waehrung = std::move(wae);
    }
    if (const TP2Node* ag = vergabe->Child("AG")) {
        doc->VergNr = HeaderValue(*ag, "VergNr");
        if (const TP2Node* adresse = ag->Child("Adresse"))
            doc->AGAdresse = ReadAddress(*adresse);
    }
    for (const auto& child : vergabe->Children)
        if (SameTextAscii(child->Name, "ZusText"))
            AppendParas(doc->Vorbemerkungen, ReadPreliminaryRemark(*child));

    const TP2Node* lv = vergabe->Child("LV");
    if (!lv)
        return doc;
    if (const TP2Node* lvInfo = lv->Child("LVInfo")) {
        doc->LVName = HeaderValue(*lvInfo, "Name");
        doc->LVBez = HeaderValue(*lvInfo, "Bez");
        doc->LVDatum = Trim(lvInfo->Val("Datum"));
        // The index letter has no width of its own: it is whatever follows the last part.
        for (const auto& glied : lvInfo->Children)
            if (SameTextAscii(glied->Name, "LVGlied") && !SameTextAscii(TrimView(glied->Val("Typ")), u"Index"))
                FLens.push_back(ReadWidth(glied->Val("Laenge")));
    }
    doc->Lens = FLens;
    FDropped = TDroppedItems();
    BuildItems(*lv, nullptr, doc->Items);
    if (FDropped.Any())
        doc->LoadWarnings.push_back(RangeDepthWarning(FDropped));
    return doc;
}

void TP2Builder::BuildItems(const TP2Node& Block, TGaebItem* Parent, TItemList& List)
{
    for (const auto& childPtr : Block.Children) {
        const TP2Node& child = *childPtr;
        if (SameTextAscii(child.Name, "LVBereich")) {
            if (Parent && Parent->Depth() + 1 >= MaxRangeDepth) {
                CountDropped(child, FDropped);
                continue;
            }
            TGaebItem* range = NewItem(gkBereich, child, Parent, List);
            range->OZRaw = child.Val("OZ");
            range->OZ = FormatOZ(range->OZRaw);
            ReadTexts(child, *range);
            BuildItems(child, range, range->Children);
        } else if (SameTextAscii(child.Name, "Position")) {
            TGaebItem* pos = NewItem(gkPosition, child, Parent, List);
            pos->OZRaw = child.Val("OZ");
            pos->OZ = FormatOZ(pos->OZRaw);
            ReadQuantitiesAndPrices(child, *pos);
            ReadProvisional(child, *pos);
            ReadAlternative(child, *pos);
            ReadTexts(child, *pos);
        } else if (SameTextAscii(child.Name, "Hinweis") || SameTextAscii(child.Name, "ZusText")) {
            ReadTexts(child, *NewItem(gkHinweis, child, Parent, List));
        }
        // Any other block (LVInfo, vendor blocks) is skipped with all it holds.
    }
}

std::u16string TP2Builder::FormatOZ(std::u16string_view Raw) const
{
    std::u16string result;
    if (FLens.empty()) {
        // Without a breakdown only blanks separate the parts: "01 02 0010".
        const std::u16string_view t = TrimView(Raw);
        std::size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && t[i] == u' ')
                ++i;
            std::size_t j = i;
            while (j < t.size() && t[j] != u' ')
                ++j;
            if (j > i) {
                if (!result.empty())
                    result += u'.';
                result += t.substr(i, j - i);
            }
            i = j;
        }
        return result;
    }

    // Fixed-width parts, each padded with blanks or zeros; numeric parts are
    // shown zero-padded to their width.
    std::size_t pos = 0;
    for (int width : FLens) {
        const auto w = static_cast<std::size_t>(width);
        const std::u16string_view piece = pos < Raw.size() ? TrimView(Raw.substr(pos, w)) : std::u16string_view();
        pos += w;
        if (piece.empty())
            continue;
        if (!result.empty())
            result += u'.';
        if (piece.size() < w && AllDigits(piece))
            result.append(w - piece.size(), u'0');
        result += piece;
    }
    // The index letter of a position follows the last part without separator.
    if (pos < Raw.size())
        result += TrimView(Raw.substr(pos));
    if (result.empty())
        result = TrimView(Raw);
    return result;
}

TGaebItem* TP2Builder::NewItem(TGaebItemKind Kind, const TP2Node& Block, TGaebItem* Parent, TItemList& List)
{
    auto item = std::make_unique<TGaebItem>(Kind);
    item->Parent = Parent;
    item->Source = &Block;
    List.push_back(std::move(item));
    return List.back().get();
}

std::u16string P2KurztextRaw(const TGaebItem& Item)
{
    if (!Item.KurztextRaw.empty() || !Item.Source)
        return Item.KurztextRaw;
    return Item.Source->Decode(KurztextIn(Item.Kind, *Item.Source));
}

std::u16string P2LangtextRaw(const TGaebItem& Item)
{
    if (!Item.LangtextRaw.empty() || !Item.Source)
        return Item.LangtextRaw;
    return Item.Source->Decode(LangtextIn(Item.Kind, *Item.Source));
}

std::string_view P2KurztextStored(const TGaebItem& Item)
{
    if (!Item.KurztextRaw.empty() || !Item.Source)
        return {};
    return KurztextIn(Item.Kind, *Item.Source);
}

std::string_view P2LangtextStored(const TGaebItem& Item)
{
    if (!Item.LangtextRaw.empty() || !Item.Source)
        return {};
    return LangtextIn(Item.Kind, *Item.Source);
}
