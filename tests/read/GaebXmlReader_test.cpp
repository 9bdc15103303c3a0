/*
 * Tests the GAEB DA XML loader against a sample tender, fixture files and small documents built in
 * memory, checking header fields, the item tree, quantities, texts, the raw markup kept for each
 * element, encodings, load errors and repair warnings. The string builders Bkdn, Ctgy, Item and Lv
 * compose a document, and LoadBytes writes it to disk and loads it through LoadGaebXmlFile.
 * Outline and Flatten then turn the resulting TGaebItem tree into indented lines or a pre-order
 * list, so expectations can be written as plain strings and indices. Each test loads its own
 * document, so no test depends on another.
 */
#include "read/GaebXmlReader.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>

namespace {

// Namespace the tests expect on the root: compared with XmlNamespace and used to build both
// default-namespace and prefixed roots.
const char* const Ns = "http://www.gaeb.de/GAEB_DA_XML/DA83/3.3";

std::string SamplePath()
{
    // The samples directory comes from a build-time macro; the same sample file serves the header,
    // tree, element-lifetime and no-repair tests.
    return std::string(BRISOLT_SAMPLES_DIR) + "/Neubau_Kita.X83";
}

std::unique_ptr<TGaebDoc> LoadBytes(const std::string& Bytes)
{
    // A fresh temp directory per call keeps cases from seeing each other's file; the bytes go to
    // disk because the loader is only given a path.
    std::string path = MakeTempDir() + "/lv.X83";
    // Bytes are written unchanged, so the encoding tests can pass raw non-UTF-8 and UTF-16 bytes
    // through this helper.
    WriteWholeFile(path, Bytes);
    return LoadGaebXmlFile(path);
}

std::string Bkdn(const std::string& Type, const std::string& Length)
{
    // Type and Length are pasted in unescaped, so tests can pass odd letter case or non-numeric
    // lengths to probe the breakdown parser.
    return "<BoQBkdn><Type>" + Type + "</Type><Length>" + Length + "</Length></BoQBkdn>";
}

// A tender around a BoQ body; the breakdown defaults to levels 2, 2 and item length 4.
std::string Lv(const std::string& Body, const std::string& Breakdown = Bkdn("BoQLevel", "2") + Bkdn("BoQLevel", "2") +
                                                                        Bkdn("Item", "4"))
{
    // Wraps the body in a UTF-8 declaration, the default namespace and DP 83; an empty Breakdown
    // leaves BoQInfo with no breakdown entries at all.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"") + Ns +
           "\"><Award><DP>83</DP><BoQ><BoQInfo>" + Breakdown + "</BoQInfo><BoQBody>" + Body +
           "</BoQBody></BoQ></Award></GAEB>";
}

std::string Ctgy(const std::string& RNoPart, const std::string& Body)
{
    // The range label is "T" plus the part, so RNoPart "2" shows as "02 T2" in an outline, and an
    // empty part gives label "T".
    return "<BoQCtgy RNoPart=\"" + RNoPart + "\"><LblTx><p><span>T" + RNoPart + "</span></p></LblTx><BoQBody>" + Body +
           "</BoQBody></BoQCtgy>";
}

std::string Item(const std::string& Attributes, const std::string& Content = "")
{
    // Each call opens its own Itemlist; Attributes go in raw, so an empty string yields an item
    // with no RNoPart.
    return "<Itemlist><Item " + Attributes + ">" + Content + "</Item></Itemlist>";
}

// The tree as lines: one per item, indented by depth, "OZ Kurztext" (ranges and positions) or "- Kurztext" (remarks).
std::vector<std::string> Outline(const TGaebDoc& Doc)
{
    std::vector<std::string> lines;
    // Held in a std::function because the lambda must call itself for each level of children.
    std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&, const TGaebItem*)> walk =
        [&](const std::vector<std::unique_ptr<TGaebItem>>& Items, const TGaebItem* Parent) {
            for (const auto& i : Items) {
                // Checks each back link as the tree is walked, so a wrong Parent fails at the item
                // where it occurs.
                EXPECT_EQ(i->Parent, Parent);
                // Two spaces per depth; top-level items have depth 0, so "01.01.0010" under two
                // ranges gets four spaces.
                std::string line(static_cast<std::size_t>(i->Depth()) * 2, ' ');
                // Remarks show "-" in place of their number; an empty Kurztext adds nothing, so an
                // item with empty number and text prints only its indent.
                line += i->Kind == gkHinweis ? "-" : S8(i->OZ);
                if (!i->Kurztext.empty())
                    line += " " + S8(i->Kurztext);
                lines.push_back(line);
                walk(i->Children, i.get());
            }
        };
    walk(Doc.Items, nullptr);
    return lines;
}

std::vector<const TGaebItem*> Flatten(const TGaebDoc& Doc)
{
    std::vector<const TGaebItem*> all;
    std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&)> walk =
        [&](const std::vector<std::unique_ptr<TGaebItem>>& Items) {
            for (const auto& i : Items) {
                // Pre-order, parent before children, so indices into the result match the line
                // order of Outline.
                all.push_back(i.get());
                walk(i->Children);
            }
        };
    walk(Doc.Items);
    return all;
}

std::string Plain(const TRichText& Paras)
{
    std::string out;
    for (const TRichPara& p : Paras)
        out += (out.empty() ? "" : "/") + S8(p.PlainText());
    return out;
}

TEST(XmlLoader, SampleHeaderClientAndRemarks)
{
    auto doc = LoadGaebXmlFile(SamplePath());
    EXPECT_EQ(doc->FileFormat, gfXml);
    EXPECT_EQ(S8(doc->XmlNamespace), Ns);
    EXPECT_EQ(S8(doc->SourceFormat), "GAEB DA XML 3.3");
    EXPECT_EQ(S8(doc->ProgSystem), "Brisolt Editor");
    EXPECT_EQ(S8(doc->PrjName), "KITA-2026-07");
    EXPECT_EQ(S8(doc->PrjBez), "Neubau Kindertagesstätte \"Sonnenblume\", Am Lindenhof 4");
    EXPECT_EQ(S8(doc->Waehrung), "EUR");
    EXPECT_EQ(S8(doc->DP), "83");
    EXPECT_EQ(S8(doc->VergNr), "V-2026-118");
    std::vector<std::u16string> address = {U("Gemeinde Lindenau"), U("Bauamt – Hochbau"), U("Marktplatz 1"),
                                           U("01234 Lindenau")};
    EXPECT_EQ(doc->AGAdresse, address);
    EXPECT_EQ(S8(doc->LVName), "LV 300");
    EXPECT_EQ(S8(doc->LVBez), "Rohbauarbeiten Kita Sonnenblume");
    EXPECT_EQ(S8(doc->LVDatum), "20.11.2026");
    // The breakdown entries of the sample (two range levels and the item length) become Lens,
    // which drives the zero padding of numbers.
    EXPECT_EQ(doc->Lens, (std::vector<int>{2, 2, 4}));
    EXPECT_EQ(doc->UStSatz, 19);
    // The parsed DOM is kept on the document so the raw markup of items can later be cut from it.
    ASSERT_TRUE(doc->XmlDoc);

    ASSERT_EQ(doc->Vorbemerkungen.size(), 4u);
    EXPECT_EQ(doc->Vorbemerkungen[0].Runs, (std::vector<TRun>{MakeRun(u"Allgemeine Vorbemerkungen", {rsBold})}));
    // An empty paragraph is kept as a paragraph with no runs rather than dropped.
    EXPECT_TRUE(doc->Vorbemerkungen[2].Runs.empty());
    EXPECT_EQ(S8(doc->Vorbemerkungen[3].PlainText()),
              "Baustelleneinrichtung, Strom und Wasser stellt der Auftraggeber an der Übergabestelle bereit.");

    // Client block and additional texts come back exactly as they stand in the file.
    std::string source = ReadTextFile(SamplePath());
    // The expected raw client block is cut straight from the file text: from "<OWN>" up to and
    // including "</OWN>", whose 6 characters are added.
    std::size_t own = source.find("<OWN>");
    EXPECT_EQ(S8(doc->XmlOwnRaw), source.substr(own, source.find("</OWN>") + 6 - own));
    std::size_t first = source.find("<AddText>");
    std::size_t second = source.find("<AddText>", first + 1);
    // 10 is the length of "</AddText>"; the two AddText elements are expected back concatenated,
    // without what lay between them in the file.
    std::size_t firstEnd = source.find("</AddText>") + 10;
    std::size_t secondEnd = source.find("</AddText>", firstEnd) + 10;
    EXPECT_EQ(S8(doc->XmlAddTextRaw),
              source.substr(first, firstEnd - first) + source.substr(second, secondEnd - second));
}

TEST(XmlLoader, SampleTree)
{
    auto doc = LoadGaebXmlFile(SamplePath());
    std::vector<std::string> expected = {
        "01 Erdarbeiten",
        "  01.01 Baugrube",
        "    - Hinweis Baugrund",
        "    01.01.0010 Baugrube ausheben, Boden abfahren",
        "    01.01.0020 Zulage Fels (Bedarf)",
        "02 Beton- und Stahlbetonarbeiten",
        "  02.01 Gründung",
        "    02.01.0010 Sauberkeitsschicht C8/10",
        "    02.01.0010A Sauberkeitsschicht Außentreppe",
        "    02.01.0020 Bodenplatte WU-Beton C30/37",
        "    02.01.0030 Bodenplatte mit Frischbetonverbundfolie",
        "    02.01.0040 Betonstahl B500B",
    };
    // The remark appears in the outline at the depth of the positions beside it, and the index
    // suffix "A" follows the padded number.
    EXPECT_EQ(Outline(*doc), expected);

    std::vector<const TGaebItem*> all = Flatten(*doc);
    // Pre-order indices: 0 and 1 are ranges, 2 the remark, 3 the excavation position and 4 the
    // rock surcharge.
    const TGaebItem& aushub = *all[3];
    EXPECT_TRUE(aushub.HasMenge);
    EXPECT_EQ(aushub.Menge, 420);
    EXPECT_EQ(S8(aushub.ME), "m3");
    // The sample holds quantities but no unit or total prices, so both flags stay false.
    EXPECT_FALSE(aushub.HasEP);
    EXPECT_FALSE(aushub.HasGP);
    EXPECT_EQ(aushub.KurztextOrig, aushub.Kurztext);
    ASSERT_EQ(aushub.Langtext.size(), 6u);
    EXPECT_EQ(aushub.Langtext[0].Runs,
              (std::vector<TRun>{MakeRun(u"Baugrube ausheben, Boden der Homogenbereiche ", {}),
                                 MakeRun(u"B1 und B2", {rsBold}),
                                 MakeRun(U(" lösen, laden und zur Kippe des Auftragnehmers abfahren."), {})}));
    EXPECT_EQ(aushub.Langtext[1].Runs,
              (std::vector<TRun>{MakeRun(U("Aushubtiefe bis 2,50 m unter Gelände."), {rsItalic})}));
    EXPECT_EQ(S8(aushub.Langtext[2].PlainText()), "Böschungswinkel 60°.");
    // Table rows come back as one paragraph each, with every cell followed by a tab.
    EXPECT_EQ(S8(aushub.Langtext[3].PlainText()), "Homogenbereich\tAnteil\t");
    EXPECT_EQ(S8(aushub.Langtext[5].PlainText()), "B2\t30 %\t");

    const TGaebItem& fels = *all[4];
    // The Provis value is kept as read and also mapped to a label; a provision without total is
    // excluded.
    EXPECT_EQ(S8(fels.BedarfRaw), "WithoutTotal");
    EXPECT_EQ(S8(fels.Bedarf), "Bedarfsposition ohne GB");
    EXPECT_TRUE(fels.Excluded);
    EXPECT_EQ(fels.Langtext[0].Runs[1], MakeRun(u"Fels", {rsUnderline}));

    // Index 9 is "02.01.0020", group 1 serial 0, the base position; index 10 is serial 1, the
    // alternative, which is excluded.
    const TGaebItem& grund = *all[9];
    EXPECT_EQ(S8(grund.PosLabel), "Grundposition (Gruppe 1)");
    EXPECT_FALSE(grund.Excluded);
    EXPECT_EQ(S8(grund.AltGruppeNr), "1");
    EXPECT_EQ(S8(grund.AltLfdNr), "0");
    const TGaebItem& wahl = *all[10];
    EXPECT_EQ(S8(wahl.PosLabel), "Wahlposition (Gruppe 1)");
    EXPECT_TRUE(wahl.Excluded);
    EXPECT_EQ(S8(wahl.AltLfdNr), "1");
    EXPECT_EQ(wahl.Langtext[0].Runs[1], MakeRun(U("außenliegender Frischbetonverbundfolie"), {rsBold, rsItalic}));

    // Every text's markup is the file's own.
    std::string source = ReadTextFile(SamplePath());
    // Every item points at its own source element, whose name must match its kind, and its raw
    // short and long text must occur verbatim in the file.
    for (const TGaebItem* i : all) {
        SCOPED_TRACE(S8(i->OZ));
        ASSERT_NE(i->XmlSource, nullptr);
        pugi::xml_node element(i->XmlSource);
        EXPECT_STREQ(element.name(), i->Kind == gkBereich ? "BoQCtgy" : i->Kind == gkPosition ? "Item" : "Remark");
        EXPECT_FALSE(XmlKurztextRaw(*i).empty());
        EXPECT_NE(source.find(S8(XmlKurztextRaw(*i))), std::string::npos);
        // For XML input OZRaw stays empty and Source stays null.
        EXPECT_TRUE(i->OZRaw.empty());
        EXPECT_EQ(i->Source, nullptr);
        if (i->Kind == gkBereich) {
            // Ranges take their short text from LblTx and have no long text; positions and remarks
            // use OutlineText and DetailTxt.
            EXPECT_TRUE(XmlKurztextRaw(*i).starts_with(u"<LblTx>"));
            EXPECT_TRUE(XmlLangtextRaw(*i).empty());
        } else {
            EXPECT_TRUE(XmlKurztextRaw(*i).starts_with(u"<OutlineText>"));
            EXPECT_TRUE(XmlLangtextRaw(*i).starts_with(u"<DetailTxt>"));
            EXPECT_NE(source.find(S8(XmlLangtextRaw(*i))), std::string::npos);
        }
    }
}

TEST(XmlLoader, ElementsStayValidWithTheDocument)
{
    auto doc = LoadGaebXmlFile(SamplePath());
    // The items and a shared owner of the DOM are taken out before the document is destroyed, to
    // show the element pointers depend only on the DOM.
    std::vector<std::unique_ptr<TGaebItem>> items = std::move(doc->Items);
    std::shared_ptr<pugi::xml_document> dom = doc->XmlDoc;
    doc.reset();
    // The DOM owns its text: element names still read after the loader and document are gone.
    EXPECT_STREQ(pugi::xml_node(items[0]->XmlSource).name(), "BoQCtgy");
    // "C01" is the ID the sample gives its first range.
    EXPECT_STREQ(pugi::xml_node(items[0]->XmlSource).attribute("ID").value(), "C01");
}

// One tree case: Name labels the trace, Xml is the whole input, Outline and Lens are the expected
// results.
struct TTreeCase {
    const char* Name;
    std::string Xml;
    std::vector<std::string> Outline;
    std::vector<int> Lens;
};

TEST(XmlLoader, OrdinalNumbers)
{
    // Covers zero padding by level, index suffixes, numbers that are not padded, levels beyond the
    // breakdown, missing or odd breakdowns, empty parts, skipped elements and letter case of
    // names.
    const TTreeCase cases[] = {
        {"padding per level", Lv(Ctgy("2", Ctgy("1", Item("RNoPart=\"10\"")))), {"02 T2", "  02.01 T1", "    02.01.0010"},
         {2, 2, 4}},
        {"index appended", Lv(Ctgy("2", Ctgy("1", Item("RNoPart=\"10\" RNoIndex=\"A\"")))),
         {"02 T2", "  02.01 T1", "    02.01.0010A"}, {2, 2, 4}},
        {"letters and long numbers unpadded",
         Lv(Item("RNoPart=\"1a\"") + Item("RNoPart=\"12345\"") + Item("RNoPart=\" 7 \"")), {"1a", "12345", "0007"},
         {2, 2, 4}},
        {"deeper than the breakdown", Lv(Ctgy("1", Ctgy("1", Ctgy("1", Item("RNoPart=\"5\""))))),
         {"01 T1", "  01.01 T1", "    01.01.1 T1", "      01.01.1.0005"}, {2, 2, 4}},
        {"no item entry", Lv(Ctgy("3", Item("RNoPart=\"7\"")), Bkdn("BoQLevel", "2") + Bkdn("Index", "1")),
         {"03 T3", "  03.7"}, {2, 0}},
        {"no breakdown", Lv(Ctgy("3", Item("RNoPart=\"7\"")), ""), {"3 T3", "  3.7"}, {0}},
        {"absurd length", Lv(Item("RNoPart=\"7\""), Bkdn("Item", "2000000000")), {"7"}, {2000000000}},
        {"unparsable length", Lv(Item("RNoPart=\"7\""), Bkdn("boqlevel", "x") + Bkdn("ITEM", "3")), {"007"}, {0, 3}},
        {"empty parts", Lv(Ctgy("", Item("") + Item("RNoIndex=\"B\""))), {" T", "  ", "  B"}, {2, 2, 4}},
        {"other elements skipped",
         Lv("<Foo><Itemlist><Item RNoPart=\"1\"/></Itemlist></Foo>" + Item("RNoPart=\"2\"") +
            "<Itemlist><MarkupItem RNoPart=\"3\"/><Remark/></Itemlist>"),
         {"0002", "-"}, {2, 2, 4}},
        {"remarks between ranges", Lv("<Remark/>" + Ctgy("1", "<Remark/>" + Ctgy("2", "")) + "<PerfDescr/>"),
         {"-", "01 T1", "  -", "  01.02 T2"}, {2, 2, 4}},
        {"names ignore case", Lv("<boqctgy RNoPart=\"4\"><boqbody><ITEMLIST><item RNoPart=\"1\"/></ITEMLIST></boqbody></boqctgy>"),
         {"04", "  04.0001"}, {2, 2, 4}},
    };
    for (const TTreeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = LoadBytes(c.Xml);
        EXPECT_EQ(Outline(*doc), c.Outline);
        EXPECT_EQ(doc->Lens, c.Lens);
    }
}

TEST(XmlLoader, QuantitiesProvisionsAndAlternatives)
{
    auto doc = LoadBytes(Lv(
        Item("RNoPart=\"1\"", "<Qty>1.5</Qty><QU> m2 </QU><UP>12.25</UP><IT>18.38</IT><Provis>withtotal</Provis>") +
        Item("RNoPart=\"2\"", "<Qty>1,5</Qty><UP></UP><Provis>Sonstiges</Provis>") +
        Item("RNoPart=\"3\"", "<ALNGroupNo>3</ALNGroupNo>") +
        Item("RNoPart=\"4\"", "<ALNGroupNo>3</ALNGroupNo><ALNSerNo>0</ALNSerNo>") +
        Item("RNoPart=\"5\"", "<ALNGroupNo> 3 </ALNGroupNo><ALNSerNo>1</ALNSerNo>") +
        Item("RNoPart=\"6\"", "<ALNSerNo>2</ALNSerNo>")));
    ASSERT_EQ(doc->Items.size(), 6u);
    const TGaebItem& a = *doc->Items[0];
    EXPECT_TRUE(a.HasMenge);
    EXPECT_EQ(a.Menge, 1.5);
    EXPECT_EQ(S8(a.ME), "m2");
    EXPECT_TRUE(a.HasEP);
    EXPECT_EQ(a.EP, 12.25);
    EXPECT_TRUE(a.HasGP);
    EXPECT_EQ(a.GP, 18.38);
    EXPECT_EQ(S8(a.Bedarf), "Bedarfsposition mit GB");
    EXPECT_EQ(S8(a.BedarfRaw), "withtotal");
    EXPECT_FALSE(a.Excluded);

    const TGaebItem& b = *doc->Items[1];
    EXPECT_FALSE(b.HasMenge);
    EXPECT_EQ(b.Menge, 0);
    EXPECT_FALSE(b.HasEP);
    EXPECT_EQ(S8(b.BedarfRaw), "Sonstiges");
    EXPECT_TRUE(b.Bedarf.empty());
    EXPECT_FALSE(b.Excluded);

    EXPECT_EQ(S8(doc->Items[2]->PosLabel), "Grundposition (Gruppe 3)");
    EXPECT_FALSE(doc->Items[2]->Excluded);
    EXPECT_EQ(S8(doc->Items[3]->PosLabel), "Grundposition (Gruppe 3)");
    EXPECT_FALSE(doc->Items[3]->Excluded);
    EXPECT_EQ(S8(doc->Items[4]->PosLabel), "Wahlposition (Gruppe 3)");
    EXPECT_TRUE(doc->Items[4]->Excluded);
    // Group " 3 " is stored trimmed.
    EXPECT_EQ(S8(doc->Items[4]->AltGruppeNr), "3");
    EXPECT_EQ(S8(doc->Items[4]->AltLfdNr), "1");
    // Without a group the serial number is kept but makes no label.
    EXPECT_TRUE(doc->Items[5]->PosLabel.empty());
    EXPECT_FALSE(doc->Items[5]->Excluded);
    EXPECT_EQ(S8(doc->Items[5]->AltLfdNr), "2");

    EXPECT_EQ(doc->Total(), 18.38); // 1.5 x 12.25 = 18.375, rounded; the alternative counts nothing
}

TEST(XmlLoader, TextsOfPositionsAndRemarks)
{
    const std::string texts =
        "<Description><CompleteText><DetailTxt><Text><p>Lang <span style=\"font-weight:bold\">fett</span></p>"
        "<p>zwei</p></Text></DetailTxt><OutlineText><OutlTxt><TextOutlTxt><p>Kurz</p><p>text &amp; mehr</p>"
        "</TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description>";
    auto doc = LoadBytes(Lv("<Itemlist><Remark>" + texts + "</Remark><Item RNoPart=\"1\">" + texts +
                            "</Item><Item RNoPart=\"2\"><Description><DetailTxt>ohne CompleteText</DetailTxt>"
                            "</Description></Item></Itemlist>"));
    ASSERT_EQ(doc->Items.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        const TGaebItem& i = *doc->Items[static_cast<std::size_t>(k)];
        EXPECT_EQ(i.Kind, k == 0 ? gkHinweis : gkPosition);
        // OutlineText paragraphs are joined with a space and the entity is decoded, while the raw
        // markup keeps "&amp;".
        EXPECT_EQ(S8(i.Kurztext), "Kurz text & mehr");
        EXPECT_EQ(i.KurztextOrig, i.Kurztext);
        EXPECT_EQ(S8(XmlKurztextRaw(i)), "<OutlineText><OutlTxt><TextOutlTxt><p>Kurz</p><p>text &amp; mehr</p>"
                                     "</TextOutlTxt></OutlTxt></OutlineText>");
        EXPECT_EQ(Plain(i.Langtext), "Lang fett/zwei");
        EXPECT_EQ(i.Langtext[0].Runs[1], MakeRun(u"fett", {rsBold}));
        EXPECT_EQ(S8(XmlLangtextRaw(i)), "<DetailTxt><Text><p>Lang <span style=\"font-weight:bold\">fett</span></p>"
                                     "<p>zwei</p></Text></DetailTxt>");
        // A freshly loaded long text is not marked edited.
        EXPECT_FALSE(i.LangtextEdited);
    }
    // A remark carries no number.
    EXPECT_TRUE(doc->Items[0]->OZ.empty());
    // A DetailTxt placed directly under Description, outside CompleteText, yields neither text nor
    // raw markup.
    const TGaebItem& bare = *doc->Items[2];
    EXPECT_TRUE(bare.Kurztext.empty());
    EXPECT_TRUE(XmlKurztextRaw(bare).empty());
    EXPECT_TRUE(bare.Langtext.empty());
    EXPECT_TRUE(XmlLangtextRaw(bare).empty());
}

TEST(XmlLoader, HeaderEdgeCases)
{
    // Builds a root with the given header and Award content; with no BoQ body and no breakdown.
    auto load = [](const std::string& Head, const std::string& Award) {
        return LoadBytes(std::string("<GAEB xmlns=\"") + Ns + "\">" + Head + "<Award>" + Award + "</Award></GAEB>");
    };

    auto doc = load("<GAEBInfo><Version> </Version><ProgSystem>P</ProgSystem></GAEBInfo>"
                    "<PrjInfo><Cur>EUR</Cur></PrjInfo>",
                    "<AwardInfo><Cur>CHF</Cur></AwardInfo><OWN><Address><PCode>8000</PCode></Address></OWN>"
                    "<BoQ><BoQInfo><Date>15.03.2024</Date></BoQInfo></BoQ>");
    // A blank Version leaves the format name without a version number.
    EXPECT_EQ(S8(doc->SourceFormat), "GAEB DA XML");
    EXPECT_EQ(S8(doc->ProgSystem), "P");
    // The award currency takes precedence over the project currency.
    EXPECT_EQ(S8(doc->Waehrung), "CHF");
    EXPECT_EQ(doc->AGAdresse, std::vector<std::u16string>{u"8000"});
    EXPECT_TRUE(doc->VergNr.empty());
    EXPECT_EQ(S8(doc->LVDatum), "15.03.2024");
    EXPECT_TRUE(doc->Items.empty());
    // Without a BoQ body there are no items, and without breakdown Lens is {0}.
    EXPECT_EQ(doc->Lens, std::vector<int>{0});

    doc = load("<PrjInfo><Cur>EUR</Cur></PrjInfo>",
               "<AwardInfo><Cur></Cur></AwardInfo><OWN><AwardNo>42</AwardNo><Address><City>Ulm</City>"
               "<Name3>N3</Name3><Name1> </Name1></Address></OWN><BoQ><BoQInfo><Date>2024-03-15T10:00:00</Date>"
               "</BoQInfo></BoQ>");
    // An empty award currency falls back to the project currency.
    EXPECT_EQ(S8(doc->Waehrung), "EUR");
    EXPECT_EQ(S8(doc->VergNr), "42");
    // Address lines come out with Name3 before City although the file has City first, and the
    // blank Name1 is dropped.
    EXPECT_EQ(doc->AGAdresse, (std::vector<std::u16string>{u"N3", u"Ulm"}));
    // A date with time is turned into day, month and year with dots.
    EXPECT_EQ(S8(doc->LVDatum), "15.03.2024");

    doc = load("", "");
    // With no OWN, AddText or Date the matching fields stay empty.
    EXPECT_TRUE(doc->XmlOwnRaw.empty());
    EXPECT_TRUE(doc->XmlAddTextRaw.empty());
    EXPECT_TRUE(doc->AGAdresse.empty());
    EXPECT_TRUE(doc->Vorbemerkungen.empty());
    EXPECT_EQ(S8(doc->LVDatum), "");

    // An AddText without DetailAddText is read as a whole.
    doc = load("", "<AddText><p>A</p></AddText>\n<AddText><DetailAddText><p>B</p></DetailAddText></AddText>");
    EXPECT_EQ(Plain(doc->Vorbemerkungen), "A//B");
    // The raw AddText markup keeps both elements but not the newline between them.
    EXPECT_EQ(S8(doc->XmlAddTextRaw), "<AddText><p>A</p></AddText><AddText><DetailAddText><p>B</p></DetailAddText>"
                                      "</AddText>");
}

TEST(XmlLoader, RootWithoutNamespaceOrWithPrefix)
{
    auto plain = LoadBytes("<GAEB><Award><OWN><AwardNo>1</AwardNo></OWN></Award></GAEB>");
    // A root without namespace leaves XmlNamespace empty and the raw client block as it stands.
    EXPECT_TRUE(plain->XmlNamespace.empty());
    EXPECT_EQ(S8(plain->XmlOwnRaw), "<OWN><AwardNo>1</AwardNo></OWN>");

    // Markup from a prefixed file must fit a document that declares the namespace as default.
    auto prefixed = LoadBytes(std::string("<g:GAEB xmlns:g=\"") + Ns + "\" xmlns:x=\"urn:extra\"><g:Award><g:OWN>"
                              "<g:AwardNo x:k=\"v\">7</g:AwardNo><x:Extra/></g:OWN><g:BoQ><g:BoQBody><g:Itemlist>"
                              "<g:Item RNoPart=\"1\"><g:Description><g:CompleteText><g:OutlineText><g:p>K</g:p>"
                              "</g:OutlineText></g:CompleteText></g:Description></g:Item></g:Itemlist></g:BoQBody>"
                              "</g:BoQ></g:Award></g:GAEB>");
    // The namespace is found through the prefix on the root.
    EXPECT_EQ(S8(prefixed->XmlNamespace), Ns);
    EXPECT_EQ(S8(prefixed->VergNr), "7");
    // Raw markup drops the GAEB prefix, and the declaration of the other prefix still in use is
    // moved onto the raw block's root.
    EXPECT_EQ(S8(prefixed->XmlOwnRaw),
              "<OWN xmlns:x=\"urn:extra\"><AwardNo x:k=\"v\">7</AwardNo><x:Extra/></OWN>");
    ASSERT_EQ(prefixed->Items.size(), 1u);
    EXPECT_EQ(S8(prefixed->Items[0]->Kurztext), "K");
    // Short text from a prefixed file reads the same and its raw markup is unprefixed.
    EXPECT_EQ(S8(XmlKurztextRaw(*prefixed->Items[0])), "<OutlineText><p>K</p></OutlineText>");
    // The source DOM itself is left as it was read.
    EXPECT_STREQ(pugi::xml_node(prefixed->Items[0]->XmlSource).name(), "g:Item");

    auto foreign = LoadBytes(std::string("<GAEB xmlns=\"") + Ns +
                             "\"><Award xmlns=\"urn:other\"><OWN><AwardNo>1</AwardNo></OWN></Award></GAEB>");
    // A default namespace other than the GAEB one is declared on the raw block so its elements
    // keep their namespace.
    EXPECT_EQ(S8(foreign->XmlOwnRaw), "<OWN xmlns=\"urn:other\"><AwardNo>1</AwardNo></OWN>");
}

TEST(XmlLoader, DeeplyNestedPrefixedMarkup)
{
    std::string open, close;
    // 50000 nested prefixed spans, each declaring an unused prefix, stress both text reading and
    // prefix stripping on very deep markup.
    for (int i = 0; i < 50000; ++i) {
        open += "<g:span xmlns:h=\"urn:h\">";
        close += "</g:span>";
    }
    auto doc = LoadBytes(std::string("<g:GAEB xmlns:g=\"") + Ns + "\"><g:Award><g:BoQ><g:BoQBody><g:Itemlist><g:Remark>"
                         "<g:Description><g:CompleteText><g:DetailTxt>" + open + "x" + close +
                         "</g:DetailTxt></g:CompleteText></g:Description></g:Remark></g:Itemlist></g:BoQBody></g:BoQ>"
                         "</g:Award></g:GAEB>");
    ASSERT_EQ(doc->Items.size(), 1u);
    EXPECT_EQ(Plain(doc->Items[0]->Langtext), "x");
    // The first span keeps its own namespace declaration and loses its prefix.
    EXPECT_TRUE(XmlLangtextRaw(*doc->Items[0]).starts_with(u"<DetailTxt><span xmlns:h=\"urn:h\"><span"));
}

TEST(XmlLoader, Encodings)
{
    // The same text is stored in each fixture in a different encoding.
    const std::string text = "Straße – 5 € Überdachung";
    const struct {
        const char* File;
        std::string Expected;
    } cases[] = {
        {"EncodingUtf8Bom.X83", text},
        {"EncodingCp1252.X83", text},
        {"EncodingLatin1.X83", "Straße Überdachung"},
        {"EncodingUtf16.X83", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        auto doc = LoadGaebXmlFile(FixturePath(std::string("xml/") + c.File));
        EXPECT_EQ(S8(doc->PrjBez), c.Expected);
        EXPECT_EQ(S8(doc->XmlNamespace), Ns);
    }
}

// Code pages other than UTF-8, Latin-1 and Windows-1252 are decoded by their
// declaration; each case holds bytes whose meaning differs from Windows-1252.
TEST(XmlLoader, DeclaredCodePages)
{
    // Each row pairs a declared encoding name with raw bytes and the UTF-8 text they must decode
    // to; the names vary in letter case.
    const struct {
        const char* Encoding;
        std::string Bytes;
        const char* Expected;
    } cases[] = {
        {"windows-1250", "\xA3\xF3" "d\x9F, Stra\xDF" "e", "Łódź, Straße"},
        {"ISO-8859-15", "5 \xA4, \xBD", "5 €, œ"},
        {"IBM850", "\x8E\x99\x9A \xE1 \x84\x94\x81", "ÄÖÜ ß äöü"},
        {"iso-8859-2", "\xA3\xF3" "d\xBC", "Łódź"},
        {"KOI8-R", "\xF0\xD2\xC9\xCD\xC5\xD2", "Пример"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Encoding);
        auto doc = LoadBytes(std::string("<?xml version=\"1.0\" encoding=\"") + c.Encoding + "\"?>\n<GAEB xmlns=\"" + Ns +
                             "\"><PrjInfo><LblPrj>" + c.Bytes + "</LblPrj></PrjInfo></GAEB>");
        EXPECT_EQ(S8(doc->PrjBez), c.Expected);
    }
    // A byte the code page leaves undefined becomes U+FFFD; the rest is read.
    auto doc = LoadBytes(std::string("<?xml version=\"1.0\" encoding=\"windows-1250\"?><GAEB><PrjInfo><LblPrj>a\x98\xE4"
                                     "</LblPrj></PrjInfo></GAEB>"));
    EXPECT_EQ(S8(doc->PrjBez), "a\uFFFDä");
}

TEST(XmlLoader, UnknownEncodingIsNamed)
{
    // Names with a suffix or a trailing space are not accepted, and the message repeats the name
    // exactly, followed by the path.
    for (const std::string name : {"x-brisolt-7", "UTF-8//IGNORE", "CP1252 "}) {
        SCOPED_TRACE(name);
        std::string path = MakeTempDir() + "/lv.X83";
        WriteWholeFile(path, "<?xml version=\"1.0\" encoding=\"" + name + "\"?><GAEB/>");
        try {
            LoadGaebXmlFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EGaebError& e) {
            EXPECT_EQ(std::string(e.what()), "Unbekannte Zeichenkodierung \"" + name +
                                                 "\" in der XML-Deklaration der Datei \"" + path + "\".");
        }
    }
}

// UTF-16 in both byte orders, with and without byte order mark.
TEST(XmlLoader, Utf16WithoutByteOrderMark)
{
    // The declaration says UTF-16 without naming a byte order, so the loader must detect it from
    // the bytes.
    const std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><GAEB><PrjInfo><LblPrj>Łódź €</LblPrj>"
                               u"</PrjInfo></GAEB>";
    for (bool big : {false, true}) {
        for (bool bom : {false, true}) {
            SCOPED_TRACE(std::string(big ? "BE" : "LE") + (bom ? " BOM" : ""));
            std::string bytes = bom ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
            for (char16_t c : xml) {
                // Each UTF-16 code unit is split into its high and low byte and written in the
                // chosen order.
                const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
                bytes += big ? std::string{hi, lo} : std::string{lo, hi};
            }
            EXPECT_EQ(S8(LoadBytes(bytes)->PrjBez), "Łódź €");
        }
    }
}

TEST(XmlLoader, NotWellFormedNamesLineAndColumn)
{
    const struct {
        const char* File;
        const char* Problem;
    } cases[] = {
        {"BrokenEndTag.X83", "End-Tag passt nicht zum Start-Tag (Zeile 4, Spalte 20)."},
        {"BrokenTwoRoots.X83", "mehr als ein Wurzelelement (Zeile 3, Spalte 1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::string path = FixturePath(std::string("xml/") + c.File);
        try {
            LoadGaebXmlFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EGaebError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Die Datei \"" + path + "\" ist keine wohlgeformte XML-Datei: " + c.Problem);
        }
    }
    // Empty or blank input, an unclosed root, an end tag differing only in case, an unquoted
    // attribute and a lone declaration must all raise EGaebError.
    const std::string others[] = {"", "   ", "<GAEB>", "<GAEB></gaeb>", "<GAEB a=1/>", "<?xml version=\"1.0\"?>"};
    for (const std::string& xml : others) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(LoadBytes(xml), EGaebError);
    }
}

TEST(XmlLoader, MissingFileNamesIt)
{
    try {
        // The message must name the path that could not be read.
        LoadGaebXmlFile("/nonexistent/lv.X83");
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/lv.X83"), std::string::npos);
    }
}

// The same limit as in GAEB 2000 files: 32 range levels are read, deeper
// ranges are left out with a warning that counts what they held.
TEST(XmlLoader, RangesNestedBeyondTheLimitAreSkippedWithAWarning)
{
    // The innermost body holds position 1 and a remark; each of the 150 wraps adds a range and a
    // position 2 after what it encloses.
    std::string body = Item("RNoPart=\"1\"") + "<Remark/>";
    for (int i = 0; i < 150; ++i)
        body = Ctgy("1", body + Item("RNoPart=\"2\""));
    auto doc = LoadBytes(Lv(body));
    // 32 ranges with a position each.
    EXPECT_EQ(Flatten(*doc).size(), 64u);
    ASSERT_EQ(doc->LoadWarnings.size(), 1u);
    EXPECT_EQ(S8(doc->LoadWarnings[0]),
              "Bereiche tiefer als 32 Ebenen wurden nicht gelesen (118 Bereiche, 119 Positionen, 1 Hinweis).");

    body = Item("RNoPart=\"1\"");
    // Exactly 32 ranges are still read in full, with no warning, so the limit includes level 32.
    for (int i = 0; i < 32; ++i)
        body = Ctgy("1", body);
    doc = LoadBytes(Lv(body));
    EXPECT_EQ(Flatten(*doc).size(), 33u);
    EXPECT_TRUE(doc->LoadWarnings.empty());

    // Counting what was left out needs no recursion either.
    std::string open, close;
    for (int i = 0; i < 200000; ++i) {
        // Ranges without RNoPart and without content; 200000 - 32 = 199968 are skipped, and a zero
        // remark count is left out of the message.
        open += "<BoQCtgy><BoQBody>";
        close += "</BoQBody></BoQCtgy>";
    }
    doc = LoadBytes(Lv(open + close));
    ASSERT_EQ(doc->LoadWarnings.size(), 1u);
    EXPECT_EQ(S8(doc->LoadWarnings[0]),
              "Bereiche tiefer als 32 Ebenen wurden nicht gelesen (199968 Bereiche, 0 Positionen).");
}

} // namespace

// Exporters' faults are mended so that everything readable is read, and each
// kind of repair is named once with its first line and how often it occurred.
TEST(XmlLoader, MalformedFileIsMendedAndEveryRepairReported)
{
    // The fixture holds bad references, duplicate attributes, stray characters and text after the
    // root, each on a known line.
    auto doc = LoadGaebXmlFile(FixturePath("xml/MalformedRepairs.X83"));
    EXPECT_EQ(S8(doc->PrjName), "Müller & Söhne");
    // A known HTML entity becomes its character, an unknown one stays literal text and a reference
    // to a character XML does not allow is dropped.
    EXPECT_EQ(S8(doc->PrjBez), "Straße\u00A05 ½ &Gewerk; xy \U0001F600");
    ASSERT_EQ(doc->Items.size(), 1u);
    const TGaebItem& item = *doc->Items[0];
    // With RNoPart given twice the first value is used.
    EXPECT_EQ(S8(item.OZ), "1");
    EXPECT_EQ(S8(item.ME), "m²");
    EXPECT_EQ(S8(item.Kurztext), "Wand & Decke");
    EXPECT_EQ(Plain(item.Langtext), "Gebäude\u00A0& Hof");
    // Warnings follow the order of their first line; a kind met twice is reported once with its
    // count.
    const std::vector<std::string> expected {
        "XML repariert (Zeile 4): „&“ ohne Zeichenverweis als Text gelesen.",
        "XML repariert (Zeile 5): HTML-Zeichenverweis „&szlig;“ als sein Zeichen gelesen.",
        "XML repariert (Zeile 5, 2-mal): HTML-Zeichenverweis „&nbsp;“ als sein Zeichen gelesen.",
        "XML repariert (Zeile 5): HTML-Zeichenverweis „&frac12;“ als sein Zeichen gelesen.",
        "XML repariert (Zeile 5): Unbekannter Zeichenverweis „&Gewerk;“ als Text gelesen.",
        "XML repariert (Zeile 5): Zeichenverweis „&#0;“ auf ein Zeichen, das XML nicht kennt, weggelassen.",
        "XML repariert (Zeile 13): Attribut „RNoPart“ steht im Element „Item“ zweimal; der erste Wert gilt, „2“ "
        "wurde nicht gelesen.",
        "XML repariert (Zeile 14): HTML-Zeichenverweis „&sup2;“ als sein Zeichen gelesen.",
        "XML repariert (Zeile 15): „<“ in einem Attributwert als Text gelesen.",
        "XML repariert (Zeile 15): HTML-Zeichenverweis „&auml;“ als sein Zeichen gelesen.",
        "XML repariert (Zeile 23): Text nach dem Ende des Wurzelelements nicht gelesen: „Ende der Datei“.",
    };
    std::vector<std::string> warnings;
    for (const auto& w : doc->LoadWarnings)
        warnings.push_back(S8(w));
    EXPECT_EQ(warnings, expected);
}

TEST(XmlLoader, CleanFilesNeedNoRepair)
{
    // The sample, escaped and numeric references plus a comment holding "&" and "<", and a DOCTYPE
    // with an internal entity and CDATA must all load without any repair.
    for (const std::string& bytes : {ReadTextFile(SamplePath()),
             Lv(Item("RNoPart=\"1\"", "<QU>&lt;m&gt; &amp; &#228; &#x20AC;</QU>")) + "\n<!-- & < -->\n",
             std::string("<?xml version=\"1.0\"?><!DOCTYPE GAEB [<!ENTITY x \"y\">]><GAEB><![CDATA[a & b < c]]></GAEB>")}) {
        auto doc = LoadBytes(bytes);
        // The message is only streamed when the check fails, so front() is reached only when at
        // least one warning exists.
        EXPECT_TRUE(doc->LoadWarnings.empty()) << S8(doc->LoadWarnings.front());
    }
}

// A file declared (or defaulting to) UTF-8 whose bytes are Windows-1252 is read
// as Windows-1252 and says so; one that mixes both is refused with the offsets.
TEST(XmlLoader, Windows1252BytesUnderAUtf8Declaration)
{
    auto doc = LoadGaebXmlFile(FixturePath("xml/EncodingUtf8ButCp1252.X83"));
    // The text is read as Windows-1252 and one warning gives the offset, counted from 0, of the
    // first byte that is not UTF-8.
    EXPECT_EQ(S8(doc->PrjBez), "Gebäude – 5 € Überdachung");
    ASSERT_EQ(doc->LoadWarnings.size(), 1u);
    EXPECT_EQ(S8(doc->LoadWarnings[0]), "Die Datei ist nicht gültig als UTF-8 kodiert (erstes fremdes Byte an Stelle "
                                        "124, ab 0 gezählt) und wurde als Windows-1252 gelesen; Umlaute und "
                                        "Sonderzeichen bitte prüfen.");

    const std::string mixed = FixturePath("xml/EncodingUtf8Mixed.X83");
    try {
        LoadGaebXmlFile(mixed);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        // A file holding both a non-UTF-8 byte and a valid UTF-8 sequence is refused, and the
        // message gives both offsets.
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + mixed + "\" ist nicht einheitlich kodiert: das Byte an Stelle "
                                         "158 (ab 0 gezählt) ist kein UTF-8, das an Stelle 125 beginnt ein "
                                         "UTF-8-Zeichen. Sie wird nicht gelesen, damit keine Zeichen verfälscht werden.");
    }
}

// A file may hold any number of different faults; past fifty kinds they are counted together.
TEST(XmlLoader, ManyKindsOfRepairAreCountedTogether)
{
    std::string text;
    // Sixty different unknown references, "&x0;" to "&x59;", each count as their own kind of
    // repair.
    for (int i = 0; i < 60; ++i)
        text += "&x" + std::to_string(i) + ";";
    auto doc = LoadBytes("<GAEB><PrjInfo><LblPrj>" + text + "</LblPrj></PrjInfo></GAEB>");
    // Fifty kinds get a warning each and the remaining 10 are summed in one more, 51 in all.
    ASSERT_EQ(doc->LoadWarnings.size(), 51u);
    EXPECT_EQ(S8(doc->LoadWarnings.back()), "XML repariert (Zeile 1): 10 weitere Stellen anderer Art.");
    // Unknown references are kept as literal text, so the label equals the input.
    EXPECT_EQ(S8(doc->PrjBez), text);
}
