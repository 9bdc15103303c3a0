/*
 * Exercises the GAEB DA XML writer on documents built in memory or read from a small XML source.
 * Each test fills a TGaebDoc, renders it with WriteXmlText (or WriteXmlBytes or GaebFileBytes) in
 * save or bid mode, and checks the text by substring search. Add builds item trees. Ids pulls the
 * ID attributes out in order. Skeleton reduces the output to a chosen set of element names, so the
 * nesting can be compared as one string. TestStamp fixes the written date, so outputs are the same
 * on every run.
 */
#include "write/GaebWriter.h"

#include "model/FileSystem.h"
#include "read/GaebCodepage.h"
#include "read/GaebXmlReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The item lives on the heap behind its unique_ptr, so the returned reference stays valid even
// when later calls grow the same vector.
TGaebItem& Add(std::vector<std::unique_ptr<TGaebItem>>& List, TGaebItemKind Kind, const char16_t* OZ = u"")
{
    TGaebItem& item = *List.emplace_back(std::make_unique<TGaebItem>(Kind));
    item.OZ = OZ;
    return item;
}

// The leading space in the pattern keeps out attributes whose names merely end in ID, and only
// values of one capital letter followed by digits match. Each ID is followed by a space, so
// ID="C2" gives "C2 ".
std::string Ids(const std::string& Xml)
{
    static const std::regex id(" ID=\"([A-Z][0-9]+)\"");
    std::string out;
    for (auto it = std::sregex_iterator(Xml.begin(), Xml.end(), id); it != std::sregex_iterator(); ++it)
        out += (*it)[1].str() + " ";
    return out;
}

// The element names in order, without text.
std::string Skeleton(const std::string& Xml, const std::string& Only)
{
    // Group 1 is the slash of a closing tag, if any, and group 2 is the element name. Only must
    // begin and end with a comma, so that ",Item," is not found inside ",Itemlist,". Attributes
    // and text fall away, so <Item ID="I3" RNoPart="10"> becomes <Item>.
    static const std::regex tag("<(/?)(" "[A-Za-z]+" ")[^>]*>");
    std::string out;
    for (auto it = std::sregex_iterator(Xml.begin(), Xml.end(), tag); it != std::sregex_iterator(); ++it)
        if (Only.find("," + (*it)[2].str() + ",") != std::string::npos)
            out += "<" + (*it)[1].str() + (*it)[2].str() + ">";
    return out;
}

} // namespace

// The IDs share one running counter while the letter changes with the element. The range is C2 and
// the positions are I3 and I4. The remark gets R5 only in the save, since a bid leaves remarks
// out.
TEST(GaebXmlWriter, IdsAndItemlists)
{
    TGaebDoc doc;
    TGaebItem& range = Add(doc.Items, gkBereich, u"01");
    Add(range.Children, gkPosition, u"01.0010");
    Add(range.Children, gkPosition, u"01.0020");
    Add(range.Children, gkHinweis);
    EXPECT_EQ(Ids(S8(WriteXmlText(doc, wmSave, TestStamp))), "B1 C2 I3 I4 R5 ");
    EXPECT_EQ(Ids(S8(WriteXmlText(doc, wmAngebot, TestStamp))), "B1 C2 I3 I4 ");

    // Consecutive positions and remarks on one level are gathered into one Itemlist, and each
    // range closes the run. Position 1 gives a list and range 2 a BoQCtgy. Position 3 and the
    // remark share the next list. The last remark, after range 4, gets a list of its own.
    TGaebDoc mixed;
    Add(mixed.Items, gkPosition, u"1");
    Add(mixed.Items, gkBereich, u"2");
    Add(mixed.Items, gkPosition, u"3");
    Add(mixed.Items, gkHinweis);
    Add(mixed.Items, gkBereich, u"4");
    Add(mixed.Items, gkHinweis);
    const std::string names = ",BoQBody,Itemlist,BoQCtgy,Item,Remark,";
    EXPECT_EQ(Skeleton(S8(WriteXmlText(mixed, wmSave, TestStamp)), names),
        "<BoQBody><Itemlist><Item></Item></Itemlist><BoQCtgy><BoQBody></BoQBody></BoQCtgy><Itemlist><Item></Item><Remark></Remark>"
        "</Itemlist><BoQCtgy><BoQBody></BoQBody></BoQCtgy><Itemlist><Remark></Remark></Itemlist></BoQBody>");
    // A bid leaves remarks out and writes no Itemlist for a run of remarks alone.
    EXPECT_EQ(Skeleton(S8(WriteXmlText(mixed, wmAngebot, TestStamp)), names),
        "<BoQBody><Itemlist><Item></Item></Itemlist><BoQCtgy><BoQBody></BoQBody></BoQCtgy><Itemlist><Item></Item>"
        "</Itemlist><BoQCtgy><BoQBody></BoQBody></BoQCtgy></BoQBody>");

    // Remarks between ranges stand in the body itself.
    TGaebDoc remarks;
    // Here the top level holds no position, and its remark goes straight into BoQBody. The range's
    // lone remark still gets an Itemlist.
    Add(remarks.Items, gkHinweis);
    TGaebItem& titled = Add(remarks.Items, gkBereich, u"1");
    Add(titled.Children, gkHinweis);
    EXPECT_EQ(Skeleton(S8(WriteXmlText(remarks, wmSave, TestStamp)), names),
        "<BoQBody><Remark></Remark><BoQCtgy><BoQBody><Itemlist><Remark></Remark></Itemlist></BoQBody></BoQCtgy></BoQBody>");
}

// An empty namespace, or one outside the GAEB scheme, falls back to 3.2, even when it ends in 3.3.
// A 3.3 namespace keeps 3.3. The phase in the root namespace is 83 for a save and 84 for a bid,
// whatever the source named.
TEST(GaebXmlWriter, NamespaceAndVersion)
{
    struct {
        const char16_t* Ns;
        TGaebWriteMode Mode;
        const char* Root;
        const char* Info;
    } cases[] = {
        {u"", wmSave, "http://www.gaeb.de/GAEB_DA_XML/DA83/3.2", "<Version>3.2</Version><VersDate>2013-10</VersDate>"},
        {u"", wmAngebot, "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2", "<Version>3.2</Version><VersDate>2013-10</VersDate>"},
        {u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3", wmSave, "http://www.gaeb.de/GAEB_DA_XML/DA83/3.3",
            "<Version>3.3</Version><VersDate>2021-05</VersDate>"},
        {u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3", wmAngebot, "http://www.gaeb.de/GAEB_DA_XML/DA84/3.3",
            "<Version>3.3</Version><VersDate>2021-05</VersDate>"},
        // 3.0 and 3.1 name no phase and version: written as 3.2 with the phase.
        {u"http://www.gaeb.de/GAEB_DA_XML/200407", wmSave, "http://www.gaeb.de/GAEB_DA_XML/DA83/3.2",
            "<Version>3.2</Version><VersDate>2013-10</VersDate>"},
        {u"urn:other/3.3", wmSave, "http://www.gaeb.de/GAEB_DA_XML/DA83/3.2", "<Version>3.2</Version>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S8(c.Ns));
        TGaebDoc doc;
        doc.XmlNamespace = c.Ns;
        std::string out = S8(WriteXmlText(doc, c.Mode, TestStamp));
        // Matching the root tag, GAEBInfo and Version as one string checks that GAEBInfo is the
        // root's first child and Version is its first element.
        EXPECT_NE(out.find(std::string("<GAEB xmlns=\"") + c.Root + "\"><GAEBInfo>" + c.Info), std::string::npos) << out;
    }
}

TEST(GaebXmlWriter, ItemValues)
{
    TGaebDoc doc;
    // With Lens of 2 and 4, the OZ 01.0010A splits into the range part 01 and the item part 0010.
    // These are written without leading zeros as RNoPart 1 and 10, and the trailing A becomes
    // RNoIndex.
    doc.Lens = {2, 4};
    TGaebItem& range = Add(doc.Items, gkBereich, u"01");
    TGaebItem& p = Add(range.Children, gkPosition, u"01.0010A");
    p.Menge = 2;
    p.HasMenge = true;
    p.EP = 12.345;
    p.HasEP = true;
    p.BedarfRaw = u"M";
    // The written short text is Kurztext, not KurztextOrig, with the < escaped as &lt;.
    p.Kurztext = u"A<B";
    p.KurztextOrig = u"A";
    TGaebItem& q = Add(range.Children, gkPosition, u"01.0020");
    q.EP = 12.3;
    q.HasEP = true;
    q.BedarfRaw = u"x";
    std::string out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_NE(out.find("<BoQCtgy ID=\"C2\" RNoPart=\"1\">"), std::string::npos);
    // Qty carries three decimals, and IT is quantity times price: 2 × 12.345 = 24.69. BedarfRaw M
    // gives Provis WithTotal.
    EXPECT_NE(out.find("<Item ID=\"I3\" RNoPart=\"10\" RNoIndex=\"A\"><Provis>WithTotal</Provis><Qty>2.000</Qty><QU></QU>"
                       "<UP>12.345</UP><IT>24.69</IT><Description><CompleteText><DetailTxt></DetailTxt><OutlineText>"
                       "<OutlTxt><TextOutlTxt><p><span>A&lt;B</span></p></TextOutlTxt></OutlTxt></OutlineText>"),
        std::string::npos)
        << out;
    // Without a quantity, neither Qty nor IT is written. The price 12.3 is padded to two decimals,
    // and BedarfRaw x gives WithoutTotal.
    EXPECT_NE(out.find("<Item ID=\"I4\" RNoPart=\"20\"><Provis>WithoutTotal</Provis><QU></QU><UP>12.30</UP></Item>"),
        std::string::npos);
    // The date comes from TestStamp.
    EXPECT_NE(out.find("<Date>2026-03-07</Date>"), std::string::npos);

    // Without prices there are no totals at all.
    p.HasEP = q.HasEP = false;
    out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_EQ(out.find("Totals"), std::string::npos);
}

TEST(GaebXmlWriter, RawMarkupOfUnchangedTextsFromXml)
{
    TGaebDoc doc;
    // The document is marked as read from XML and carries raw fragments. They must appear
    // verbatim, with OWN and AddText placed between AwardInfo and BoQ.
    doc.FileFormat = gfXml;
    doc.XmlOwnRaw = u"<OWN><AwardNo>7</AwardNo></OWN>";
    doc.XmlAddTextRaw = u"<AddText><DetailAddText><p>V</p></DetailAddText></AddText>";
    doc.BieterPLZ = u"12345"; // the postcode alone makes no CTR
    TGaebItem& p = Add(doc.Items, gkPosition, u"0010");
    // Kurztext equals KurztextOrig, and the outline text written is the raw markup, not a
    // rendering of Kurztext.
    p.Kurztext = p.KurztextOrig = u"K";
    p.KurztextRaw = u"<OutlineText><OutlTxt><TextOutlTxt><p>K</p></TextOutlTxt></OutlTxt></OutlineText>";
    p.LangtextRaw = u"<DetailTxt><Text><p>L</p></Text></DetailTxt>";
    p.BedarfRaw = u"WithoutTotal";
    p.AltGruppeNr = u"2";
    p.AltLfdNr = u"1";
    std::string out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_NE(out.find("</AwardInfo><OWN><AwardNo>7</AwardNo></OWN><AddText><DetailAddText><p>V</p></DetailAddText></AddText><BoQ"),
        std::string::npos)
        << out;
    // AltGruppeNr and AltLfdNr are written as ALNGroupNo and ALNSerNo ahead of Provis, which takes
    // BedarfRaw unchanged.
    EXPECT_NE(out.find("<ALNGroupNo>2</ALNGroupNo><ALNSerNo>1</ALNSerNo><Provis>WithoutTotal</Provis>"), std::string::npos);
    EXPECT_NE(out.find("<Description><CompleteText><DetailTxt><Text><p>L</p></Text></DetailTxt><OutlineText><OutlTxt>"
                       "<TextOutlTxt><p>K</p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description>"),
        std::string::npos);
    EXPECT_EQ(out.find("<CTR>"), std::string::npos);

    // Once LangtextEdited is set, the long text comes from the rich text runs instead of
    // LangtextRaw. A bold run becomes a span with a font-weight style.
    p.LangtextEdited = true;
    p.Langtext.Edit().emplace_back().Runs.push_back(MakeRun(u"neu", {rsBold}));
    out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_NE(out.find("<DetailTxt><Text><p><span style=\"font-weight:bold;\">neu</span></p></Text></DetailTxt>"), std::string::npos);
}

// The file bytes are encoded piece by piece while they are built; a long text
// of many paragraphs spans many pieces, and characters of every UTF-8 length
// and surrogate pairs lie on both sides of each cut.
TEST(GaebXmlWriter, BytesAreTheTextInUtf8)
{
    // The three positions hold 1, 9001 and 18001 paragraphs. Each paragraph mixes a two-byte ü, a
    // three-byte €, and a four-byte character stored as a surrogate pair in UTF-16, plus & and <,
    // which must be escaped.
    TGaebDoc doc;
    for (int i = 0; i < 3; ++i) {
        TGaebItem& pos = Add(doc.Items, gkPosition, u"0010");
        TRichText paras;
        // The run of zero to six x shifts each following paragraph by a different amount, so the
        // multi-byte characters fall at changing offsets.
        for (int p = 0; p < 9000 * i + 1; ++p)
            paras.push_back(PlainTextToParas(u"Stütze \u20AC 5 \U0001D11E & <" + std::u16string(p % 7, u'x'))[0]);
        pos.Langtext = std::move(paras);
    }
    // Both calls get the same empty TDateTime, so the outputs can differ only through the encoding
    // path. Both modes are checked.
    for (TGaebWriteMode mode : {wmSave, wmAngebot})
        EXPECT_EQ(WriteXmlBytes(doc, mode, TDateTime{}), U16ToUtf8(WriteXmlText(doc, mode, TDateTime{})));
}

// Values longer than the schema allows are cut, and each cut is told with
// field, position and the whole value; one unit in many positions is told once.
TEST(GaebXmlWriter, CutValuesGoOnTheSaveWarnings)
{
    // The LV name of 29 characters is cut to the 20 of "Neubau Kindertagesst". The project name
    // goes from 61 to 60 characters, the client's first address line to 40, and the unit Psch. to
    // 4.
    TGaebDoc doc;
    doc.Lens = {2, 4};
    doc.LVName = u"Neubau Kindertagesstätte Nord";
    doc.PrjName = std::u16string(61, u'P');
    doc.AGAdresse = {u"Amt für Hochbau und Gebäudewirtschaft der Stadt"};
    doc.VergNr = u"V-1";
    TGaebItem& range = Add(doc.Items, gkBereich, u"01");
    // Two positions share the unit Psch., which must be reported once, naming both OZs. Stck has
    // four characters and fits, so it draws no warning.
    for (const char16_t* oz : {u"01.0010", u"01.0020"})
        Add(range.Children, gkPosition, oz).ME = u"Psch.";
    Add(range.Children, gkPosition, u"01.0030").ME = u"Stck";
    std::vector<std::u16string> warnings;
    // The last argument collects the warnings. The expected order is project name, client address,
    // LV name, unit.
    const std::string out = S8(WriteXmlText(doc, wmSave, TestStamp, &warnings));
    EXPECT_NE(out.find("<Name>Neubau Kindertagesst</Name>"), std::string::npos);
    EXPECT_NE(out.find("<QU>Psch</QU>"), std::string::npos);
    std::vector<std::string> said;
    for (const auto& w : warnings)
        said.push_back(S8(w));
    EXPECT_EQ(said, (std::vector<std::string>{
        "Projektname: GAEB DA XML erlaubt höchstens 60 Zeichen; geschrieben wurde „" + std::string(60, 'P') +
            "“ statt „" + std::string(61, 'P') + "“.",
        "Adresse des Auftraggebers, Zeile 1: GAEB DA XML erlaubt höchstens 40 Zeichen; geschrieben wurde „Amt für "
        "Hochbau und Gebäudewirtschaft de“ statt „Amt für Hochbau und Gebäudewirtschaft der Stadt“.",
        "Name des LV: GAEB DA XML erlaubt höchstens 20 Zeichen; geschrieben wurde „Neubau Kindertagesst“ statt "
        "„Neubau Kindertagesstätte Nord“.",
        "Einheit der Positionen 01.0010, 01.0020: GAEB DA XML erlaubt höchstens 4 Zeichen; geschrieben wurde "
        "„Psch“ statt „Psch.“.",
    }));
    // The same through the saving entry, as the editor and the command-line tool call it.
    std::vector<std::u16string> saved;
    // GaebFileBytes must yield the same warnings, in the same order, as WriteXmlText.
    GaebFileBytes(doc, "LV.X83", wmSave, TestStamp, &saved);
    EXPECT_EQ(saved, warnings);
}

// A file read from XML keeps in a save what its source held, even beyond the
// schema's lengths (the file is then no less valid than it was), and the
// total prices it gave; a bid, which the client validates, gets the cuts.
TEST(GaebXmlWriter, SaveOfAnXmlFileKeepsItsLongValuesAndTotals)
{
    // The source gives IT 720 although Qty × UP is 800. Its unit Psch. exceeds 4 characters and
    // its name exceeds 20. Each of these shows whether the save keeps the source value.
    const std::string dir = MakeTempDir();
    const std::string src = dir + "/src.X86";
    WriteWholeFile(src, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA86/3.3\">"
                        "<Award><DP>86</DP><BoQ><BoQInfo><Name>Auftragserteilung Buerogebaeude</Name></BoQInfo>"
                        "<BoQBody><Itemlist><Item RNoPart=\"1\"><Qty>10</Qty><QU>Psch.</QU><UP>80</UP><IT>720</IT>"
                        "</Item></Itemlist></BoQBody></BoQ></Award></GAEB>");
    std::unique_ptr<TGaebDoc> doc = LoadGaebXmlFile(src);
    std::vector<std::u16string> warnings;
    // A save records no warning and writes name, unit and total as read, with the prices padded to
    // two decimals.
    const std::string out = S8(WriteXmlText(*doc, wmSave, TestStamp, &warnings));
    EXPECT_TRUE(warnings.empty());
    EXPECT_NE(out.find("<Name>Auftragserteilung Buerogebaeude</Name>"), std::string::npos);
    EXPECT_NE(out.find("<QU>Psch.</QU><UP>80.00</UP><IT>720.00</IT>"), std::string::npos) << out;
    // The vector is still empty after the save, so the single warning expected below is the bid's.
    // The bid cuts the name to the 20 characters of "Auftragserteilung Bu".
    const std::string bid = S8(WriteXmlText(*doc, wmAngebot, TestStamp, &warnings));
    EXPECT_NE(bid.find("<Name>Auftragserteilung Bu</Name>"), std::string::npos);
    EXPECT_EQ(warnings.size(), 1u);
    // Edited, the unit is cut and the total is the new one.
    doc->Items[0]->SetME(u"Pausch.");
    doc->Items[0]->SetMenge(2);
    warnings.clear();
    const std::string edited = S8(WriteXmlText(*doc, wmSave, TestStamp, &warnings));
    EXPECT_NE(edited.find("<QU>Paus</QU><UP>80.00</UP><IT>160.00</IT>"), std::string::npos) << edited;
    EXPECT_EQ(warnings.size(), 1u);
}
