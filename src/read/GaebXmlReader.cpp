/*
 * Reads a GAEB DA XML file into a TGaebDoc: the file is parsed into a DOM, header data comes from
 * GAEBInfo, PrjInfo, Award, OWN and BoQInfo, and the BoQBody tree is then walked recursively into
 * ranges, positions and remarks. TXmlLoader holds the state these steps share: the breakdown
 * widths (FLens, FItemLen), the namespace flag, the dropped-item counts and the picture checker,
 * all of which Load sets before ReadBody runs. Each item keeps a pointer into the DOM, which the
 * document holds through XmlDoc, so long texts are built only when first asked for and raw markup
 * can be serialized on demand by the Xml*Raw helpers.
 */
#include "read/GaebXmlReader.h"

#include "read/GaebCodepage.h"
#include "read/GaebXmlDom.h"
#include "read/P2Node.h"
#include "read/ReadLimits.h"

#include <pugixml.hpp>

#include <charconv>

namespace {

using pugi::xml_node;
using pugi::xml_node_struct;

// Each name is looked up in the result of the previous lookup, so {"Description", "CompleteText"}
// finds CompleteText inside Description.
xml_node_struct* Path(xml_node_struct* Node, std::initializer_list<std::string_view> Names)
{
    for (std::string_view name : Names)
        Node = FindChild(Node, name);
    return Node;
}

// Any non-ASCII character, an empty string, trailing characters, leading blanks or overflow all
// give 0: "3" gives 3, while "3a" and " 3" give 0.
std::int32_t ToInt(std::u16string_view S)
{
    std::string ascii;
    for (char16_t c : S) {
        if (c > 0x7F)
            return 0;
        ascii += static_cast<char>(c);
    }
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size())
        return 0;
    return v;
}

// 2024-03-15 -> 15.03.2024; any other form stays as it is.
std::u16string GermanDate(const std::u16string& S)
{
    // Only the dash positions are checked, and only the first ten characters are used, so
    // "2024-03-15T10:00" also becomes "15.03.2024".
    if (S.size() < 10 || S[4] != u'-' || S[7] != u'-')
        return S;
    return S.substr(8, 2) + u"." + S.substr(5, 2) + u"." + S.substr(0, 4);
}

// Ordinal number parts are a few digits wide; a breakdown length beyond this
// comes from a broken or hostile file and must not make huge strings.
constexpr std::int32_t MaxPartWidth = 32;

std::u16string ZeroPad(std::u16string S, std::int32_t Width)
{
    // Strings that are empty, already wide enough or not all digits stay unchanged, as they do for
    // widths above MaxPartWidth. Example: "7" at width 2 becomes "07".
    if (S.empty() || static_cast<std::int64_t>(S.size()) >= Width || Width > MaxPartWidth)
        return S;
    for (char16_t c : S)
        if (c < u'0' || c > u'9')
            return S;
    return std::u16string(static_cast<std::size_t>(Width) - S.size(), u'0') + S;
}

// An empty side adds no dot: "01" and "2" give "01.2", "" and "2" give "2".
std::u16string JoinOZ(const std::u16string& Prefix, std::u16string Part)
{
    if (Prefix.empty())
        return Part;
    if (Part.empty())
        return Prefix;
    return Prefix + u"." + Part;
}

// The elements that hold an item's short and long text: LblTx of a range,
// Description/CompleteText/OutlineText and DetailTxt of a position or remark.
// TextsParent is where they stand, so that reading both looks it up once.
xml_node_struct* TextsParent(TGaebItemKind Kind, xml_node_struct* Element)
{
    // A range holds LblTx directly, whereas positions and remarks keep their texts under
    // Description/CompleteText.
    return Kind == gkBereich ? Element : Path(Element, {"Description", "CompleteText"});
}

xml_node_struct* KurztextIn(TGaebItemKind Kind, xml_node_struct* Parent)
{
    return FindChild(Parent, Kind == gkBereich ? "LblTx" : "OutlineText");
}

xml_node_struct* LangtextIn(TGaebItemKind Kind, xml_node_struct* Parent)
{
    // Ranges have no long text here, so their long text element is always null.
    return Kind == gkBereich ? nullptr : FindChild(Parent, "DetailTxt");
}

xml_node_struct* KurztextElement(TGaebItemKind Kind, xml_node_struct* Element)
{
    return KurztextIn(Kind, TextsParent(Kind, Element));
}

xml_node_struct* LangtextElement(TGaebItemKind Kind, xml_node_struct* Element)
{
    return LangtextIn(Kind, TextsParent(Kind, Element));
}

void ReadLangtext(const TGaebItem& Item, TRichBuilder& Into)
{
    // This is the deferred reader behind Langtext. It rebuilds the long text from the item's
    // XmlSource, so it relies on the DOM still being alive.
    ReadMarkupInto(LangtextElement(Item.Kind, Item.XmlSource), Into);
}

// Short and long text of an item. The markup stays in the DOM, which lives as
// long as the document: the long text is read from it when it is first asked
// for, the markup is serialized when a writer asks for it. Only markup that
// needs its namespaces adjusted is serialized now.
void ReadTexts(xml_node_struct* Element, TGaebItem& Item, bool FitNamespaces)
{
    xml_node_struct* parent = TextsParent(Item.Kind, Element);
    xml_node_struct* outline = KurztextIn(Item.Kind, parent);
    Item.Kurztext = MarkupToPlain(outline);
    Item.KurztextOrig = Item.Kurztext;
    xml_node_struct* detail = LangtextIn(Item.Kind, parent);
    // The long text is only deferred when a DetailTxt element exists; items without one never get
    // a reader.
    if (detail)
        Item.Langtext.Defer(&ReadLangtext, Item);
    // When namespaces must be adjusted, both texts are serialized now. Otherwise the raw fields
    // stay empty and the Xml*Raw functions below serialize straight from the DOM.
    if (FitNamespaces) {
        Item.KurztextRaw = NodeXml(outline, true);
        Item.LangtextRaw = NodeXml(detail, true);
    }
}

// Target owns the item. The returned reference stays valid when the vector grows later, because
// only the unique_ptr moves, not the item it points to.
TGaebItem& AddItem(TGaebItemKind Kind, xml_node_struct* Element, TGaebItem* Parent,
                   std::vector<std::unique_ptr<TGaebItem>>& Target)
{
    auto item = std::make_unique<TGaebItem>(Kind);
    item->Parent = Parent;
    item->XmlSource = Element;
    Target.push_back(std::move(item));
    return *Target.back();
}

// Counts what a range left out by the depth limit holds, as ReadBody would
// have read it. The walk keeps its own stack: the nesting may be as deep as
// the file is long.
void CountDropped(xml_node_struct* Range, TDroppedItems& Dropped)
{
    // The starting range is counted as well, since every range popped from the stack adds one to
    // Ranges.
    std::vector<xml_node_struct*> pending{Range};
    while (!pending.empty()) {
        xml_node_struct* range = pending.back();
        pending.pop_back();
        ++Dropped.Ranges;
        xml_node_struct* body = FindChild(range, "BoQBody");
        // When a range has no BoQBody, this loop runs over a null node and counts nothing.
        for (xml_node c = xml_node(body).first_child(); c; c = c.next_sibling()) {
            xml_node_struct* child = c.internal_object();
            if (IsNamed(child, "BoQCtgy")) {
                pending.push_back(child);
            } else if (IsNamed(child, "Remark")) {
                ++Dropped.Remarks;
            } else if (IsNamed(child, "Itemlist")) {
                for (xml_node e = c.first_child(); e; e = e.next_sibling()) {
                    if (IsNamed(e.internal_object(), "Item"))
                        ++Dropped.Positions;
                    else if (IsNamed(e.internal_object(), "Remark"))
                        ++Dropped.Remarks;
                }
            }
        }
    }
}

void ReadAddress(xml_node_struct* Address, std::vector<std::u16string>& Lines)
{
    // Only non-empty name and street lines are kept. Postcode and city share one line, trimmed so
    // that a missing half leaves no blank: "12345" with no City gives "12345".
    for (std::string_view name : {"Name1", "Name2", "Name3", "Name4", "Street"}) {
        std::u16string line = ChildText(Address, name);
        if (!line.empty())
            Lines.push_back(line);
    }
    std::u16string city = Trim(ChildText(Address, "PCode") + u" " + ChildText(Address, "City"));
    if (!city.empty())
        Lines.push_back(city);
}

} // namespace

std::unique_ptr<TGaebDoc> TXmlLoader::Load(const std::string& FileName)
{
    std::vector<std::u16string> repairs;
    // ParseXmlFile sets FFitNamespaces, which every later NodeXml call and ReadTexts depend on.
    std::shared_ptr<pugi::xml_document> dom = ParseXmlFile(FileName, FFitNamespaces, &repairs);
    xml_node_struct* root = RootElement(*dom);

    auto doc = std::make_unique<TGaebDoc>();
    doc->LoadWarnings = std::move(repairs);
    doc->FileFormat = gfXml;
    doc->XmlDoc = dom;
    FNamespace = NamespaceOf(root);
    doc->XmlNamespace = FNamespace;
    doc->SourceFormat = u"GAEB DA XML";

    if (xml_node_struct* info = FindChild(root, "GAEBInfo")) {
        doc->ProgSystem = ChildText(info, "ProgSystem");
        std::u16string version = ChildText(info, "Version");
        if (!version.empty())
            doc->SourceFormat += u" " + version;
    }
    xml_node_struct* prj = FindChild(root, "PrjInfo");
    doc->PrjName = ChildText(prj, "NamePrj");
    doc->PrjBez = ChildText(prj, "LblPrj");
    doc->Waehrung = ChildText(prj, "Cur");

    xml_node_struct* award = FindChild(root, "Award");
    doc->DP = ChildText(award, "DP");
    // A currency in AwardInfo overrides the one from PrjInfo.
    std::u16string awardCur = ChildText(FindChild(award, "AwardInfo"), "Cur");
    if (!awardCur.empty())
        doc->Waehrung = awardCur;

    xml_node_struct* own = FindChild(award, "OWN");
    doc->XmlOwnRaw = NodeXml(own, FFitNamespaces);
    if (own) {
        doc->VergNr = ChildText(own, "AwardNo");
        if (xml_node_struct* address = FindChild(own, "Address"))
            ReadAddress(address, doc->AGAdresse);
    }

    if (award) {
        for (xml_node c = xml_node(award).first_child(); c; c = c.next_sibling()) {
            if (!IsNamed(c.internal_object(), "AddText"))
                continue;
            doc->XmlAddTextRaw += NodeXml(c.internal_object(), FFitNamespaces);
            xml_node_struct* detail = FindChild(c.internal_object(), "DetailAddText");
            // The DetailAddText child is read when it is present; otherwise the whole AddText
            // element is read as markup.
            AppendParas(doc->Vorbemerkungen, MarkupToParas(detail ? detail : c.internal_object()));
            FPictures.Check(detail ? detail : c.internal_object(), u"Vorbemerkungen");
        }
    }

    xml_node_struct* boq = FindChild(award, "BoQ");
    xml_node_struct* boqInfo = FindChild(boq, "BoQInfo");
    doc->LVName = ChildText(boqInfo, "Name");
    doc->LVBez = ChildText(boqInfo, "LblBoQ");
    doc->LVDatum = GermanDate(ChildText(boqInfo, "Date"));
    // The widths are reset on each Load, so those of an earlier file cannot carry over to this
    // one.
    FLens.clear();
    FItemLen = 0;
    if (boqInfo) {
        for (xml_node c = xml_node(boqInfo).first_child(); c; c = c.next_sibling()) {
            if (!IsNamed(c.internal_object(), "BoQBkdn"))
                continue;
            std::u16string type = ChildText(c.internal_object(), "Type");
            if (SameTextAscii(type, u"BoQLevel"))
                FLens.push_back(ToInt(ChildText(c.internal_object(), "Length")));
            else if (SameTextAscii(type, u"Item"))
                FItemLen = ToInt(ChildText(c.internal_object(), "Length"));
        }
    }
    // Lens lists the range widths by level, with the item width last. Example: two levels of width
    // 2 and an item width of 4 give {2, 2, 4}.
    doc->Lens.assign(FLens.begin(), FLens.end());
    doc->Lens.push_back(FItemLen);

    FDropped = TDroppedItems();
    // The top body starts with an empty prefix at level 0 and has no parent item.
    ReadBody(FindChild(boq, "BoQBody"), std::u16string(), 0, nullptr, doc->Items);
    // Ranges dropped anywhere in the tree produce a single summary warning, not one warning per
    // range.
    if (FDropped.Any())
        doc->LoadWarnings.push_back(RangeDepthWarning(FDropped));
    FPictures.Finish(doc->LoadWarnings);
    return doc;
}

void TXmlLoader::ReadBody(pugi::xml_node_struct* Body, const std::u16string& Prefix, int Level, TGaebItem* Parent,
                          TItemList& Target)
{
    if (!Body)
        return;
    for (xml_node c = xml_node(Body).first_child(); c; c = c.next_sibling()) {
        xml_node_struct* child = c.internal_object();
        // At MaxRangeDepth and deeper, a range and everything below it is only counted, never
        // read. This also bounds the recursion of ReadBody.
        if (IsNamed(child, "BoQCtgy") && Level >= MaxRangeDepth) {
            CountDropped(child, FDropped);
        } else if (IsNamed(child, "BoQCtgy")) {
            TGaebItem& range = AddItem(gkBereich, child, Parent, Target);
            // Levels beyond the listed breakdown get width 0, so their RNoPart is not padded.
            std::int32_t width = Level < static_cast<int>(FLens.size()) ? FLens[static_cast<std::size_t>(Level)] : 0;
            range.OZ = JoinOZ(Prefix, ZeroPad(AttrText(child, "RNoPart"), width));
            ReadTexts(child, range, FFitNamespaces);
            ReadBody(FindChild(child, "BoQBody"), range.OZ, Level + 1, &range, range.Children);
        } else if (IsNamed(child, "Remark")) {
            // Remarks may stand between the ranges of a body; skipping them would drop their text on saving.
            ReadRemark(child, Parent, Target);
        } else if (IsNamed(child, "Itemlist")) {
            // Positions in an Itemlist take the enclosing range's OZ as their prefix and are
            // padded to FItemLen.
            for (xml_node e = c.first_child(); e; e = e.next_sibling()) {
                if (IsNamed(e.internal_object(), "Item"))
                    ReadItem(e.internal_object(), Prefix, Parent, Target);
                else if (IsNamed(e.internal_object(), "Remark"))
                    ReadRemark(e.internal_object(), Parent, Target);
            }
        }
    }
}

void TXmlLoader::ReadItem(pugi::xml_node_struct* Element, const std::u16string& Prefix, TGaebItem* Parent,
                          TItemList& Target)
{
    TGaebItem& item = AddItem(gkPosition, Element, Parent, Target);
    item.OZ = JoinOZ(Prefix, ZeroPad(AttrText(Element, "RNoPart"), FItemLen));
    // RNoIndex is appended directly, without a dot, after the padded part.
    item.OZ += AttrText(Element, "RNoIndex");

    // One pass over the children finds the first of each element; a position has many.
    enum { Qty, QU, UP, IT, Provis, ALNGroupNo, ALNSerNo, Count };
    static constexpr std::string_view names[Count] = {"Qty", "QU", "UP", "IT", "Provis", "ALNGroupNo", "ALNSerNo"};
    xml_node_struct* found[Count] = {};
    // Only element children are looked at, and for each name the first matching child wins.
    for (xml_node c = xml_node(Element).first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // The local name is taken once per child, not once per name it is compared with.
        const std::string_view local = LocalName(c.internal_object());
        for (int k = 0; k < Count; ++k) {
            if (!found[k] && SameTextAscii(local, names[k])) {
                found[k] = c.internal_object();
                break;
            }
        }
    }
    auto text = [&](int k) { return Trim(NodeText(found[k])); };

    // Each Has* flag records whether the number parsed. A missing element gives empty text, which
    // leaves the flag as ParseInvariantNumber reports it.
    item.HasMenge = ParseInvariantNumber(text(Qty), item.Menge);
    item.ME = text(QU);
    item.HasEP = ParseInvariantNumber(text(UP), item.EP);
    item.HasGP = ParseInvariantNumber(text(IT), item.GP);

    item.BedarfRaw = text(Provis);
    // Positions marked WithoutTotal are kept out of the total through Excluded; WithTotal ones are
    // only labelled.
    if (SameTextAscii(item.BedarfRaw, u"WithoutTotal")) {
        item.Bedarf = u"Bedarfsposition ohne GB";
        item.Excluded = true;
    } else if (SameTextAscii(item.BedarfRaw, u"WithTotal")) {
        item.Bedarf = u"Bedarfsposition mit GB";
    }

    // The raw marks go back unchanged when the document is written again.
    item.AltGruppeNr = text(ALNGroupNo);
    item.AltLfdNr = text(ALNSerNo);
    if (found[ALNGroupNo]) {
        const std::u16string& group = item.AltGruppeNr;
        const std::u16string& serial = item.AltLfdNr;
        // A serial number other than empty or "0" marks an alternative position. Group "1" with
        // serial "2" gives "Wahlposition (Gruppe 1)" and is excluded, while serial "0" gives
        // "Grundposition (Gruppe 1)".
        if (!serial.empty() && serial != u"0") {
            item.PosLabel = u"Wahlposition (Gruppe " + group + u")";
            item.Excluded = true;
        } else {
            item.PosLabel = u"Grundposition (Gruppe " + group + u")";
        }
    }

    ReadTexts(Element, item, FFitNamespaces);
    // Pictures are checked in the long text of the position only.
    FPictures.Check(LangtextElement(gkPosition, Element), item);
}

void TXmlLoader::ReadRemark(pugi::xml_node_struct* Element, TGaebItem* Parent, TItemList& Target)
{
    TGaebItem& remark = AddItem(gkHinweis, Element, Parent, Target);
    ReadTexts(Element, remark, FFitNamespaces);
    FPictures.Check(LangtextElement(gkHinweis, Element), remark);
}

std::u16string XmlKurztextRaw(const TGaebItem& Item)
{
    // A non-empty stored string was serialized at load time. Without an XmlSource, the stored
    // string is returned even when it is empty.
    if (!Item.KurztextRaw.empty() || !Item.XmlSource)
        return Item.KurztextRaw;
    return NodeXml(KurztextElement(Item.Kind, Item.XmlSource), false);
}

std::u16string XmlLangtextRaw(const TGaebItem& Item)
{
    if (!Item.LangtextRaw.empty() || !Item.XmlSource)
        return Item.LangtextRaw;
    return NodeXml(LangtextElement(Item.Kind, Item.XmlSource), false);
}

void AppendXmlKurztextRawUtf8(std::string& Out, const TGaebItem& Item)
{
    if (!Item.KurztextRaw.empty() || !Item.XmlSource)
        AppendU16AsUtf8(Out, Item.KurztextRaw);
    else
        AppendNodeXmlUtf8(Out, KurztextElement(Item.Kind, Item.XmlSource));
}

void AppendXmlLangtextRawUtf8(std::string& Out, const TGaebItem& Item)
{
    if (!Item.LangtextRaw.empty() || !Item.XmlSource)
        AppendU16AsUtf8(Out, Item.LangtextRaw);
    else
        AppendNodeXmlUtf8(Out, LangtextElement(Item.Kind, Item.XmlSource));
}

bool HasXmlKurztextRaw(const TGaebItem& Item)
{
    // A text counts as present when it was stored at load time or its element can still be found
    // in the DOM.
    return !Item.KurztextRaw.empty() || (Item.XmlSource && KurztextElement(Item.Kind, Item.XmlSource));
}

bool HasXmlLangtextRaw(const TGaebItem& Item)
{
    return !Item.LangtextRaw.empty() || (Item.XmlSource && LangtextElement(Item.Kind, Item.XmlSource));
}

std::unique_ptr<TGaebDoc> LoadGaebXmlFile(const std::string& FileName)
{
    // Each file gets a fresh loader, so no loader state is shared between loads.
    TXmlLoader loader;
    return loader.Load(FileName);
}
