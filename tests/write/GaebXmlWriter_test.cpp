#include "write/GaebWriter.h"

#include "read/GaebCodepage.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TGaebItem& Add(std::vector<std::unique_ptr<TGaebItem>>& List, TGaebItemKind Kind, const char16_t* OZ = u"")
{
    TGaebItem& item = *List.emplace_back(std::make_unique<TGaebItem>(Kind));
    item.OZ = OZ;
    return item;
}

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
    static const std::regex tag("<(/?)(" "[A-Za-z]+" ")[^>]*>");
    std::string out;
    for (auto it = std::sregex_iterator(Xml.begin(), Xml.end(), tag); it != std::sregex_iterator(); ++it)
        if (Only.find("," + (*it)[2].str() + ",") != std::string::npos)
            out += "<" + (*it)[1].str() + (*it)[2].str() + ">";
    return out;
}

} // namespace

TEST(GaebXmlWriter, IdsAndItemlists)
{
    TGaebDoc doc;
    TGaebItem& range = Add(doc.Items, gkBereich, u"01");
    Add(range.Children, gkPosition, u"01.0010");
    Add(range.Children, gkPosition, u"01.0020");
    Add(range.Children, gkHinweis);
    EXPECT_EQ(Ids(S8(WriteXmlText(doc, wmSave, TestStamp))), "B1 C2 I3 I4 R5 ");
    EXPECT_EQ(Ids(S8(WriteXmlText(doc, wmAngebot, TestStamp))), "B1 C2 I3 I4 ");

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
    Add(remarks.Items, gkHinweis);
    TGaebItem& titled = Add(remarks.Items, gkBereich, u"1");
    Add(titled.Children, gkHinweis);
    EXPECT_EQ(Skeleton(S8(WriteXmlText(remarks, wmSave, TestStamp)), names),
        "<BoQBody><Remark></Remark><BoQCtgy><BoQBody><Itemlist><Remark></Remark></Itemlist></BoQBody></BoQCtgy></BoQBody>");
}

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
        EXPECT_NE(out.find(std::string("<GAEB xmlns=\"") + c.Root + "\"><GAEBInfo>" + c.Info), std::string::npos) << out;
    }
}

TEST(GaebXmlWriter, ItemValues)
{
    TGaebDoc doc;
    doc.Lens = {2, 4};
    TGaebItem& range = Add(doc.Items, gkBereich, u"01");
    TGaebItem& p = Add(range.Children, gkPosition, u"01.0010A");
    p.Menge = 2;
    p.HasMenge = true;
    p.EP = 12.345;
    p.HasEP = true;
    p.BedarfRaw = u"M";
    p.Kurztext = u"A<B";
    p.KurztextOrig = u"A";
    TGaebItem& q = Add(range.Children, gkPosition, u"01.0020");
    q.EP = 12.3;
    q.HasEP = true;
    q.BedarfRaw = u"x";
    std::string out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_NE(out.find("<BoQCtgy ID=\"C2\" RNoPart=\"1\">"), std::string::npos);
    EXPECT_NE(out.find("<Item ID=\"I3\" RNoPart=\"10\" RNoIndex=\"A\"><Provis>WithTotal</Provis><Qty>2.000</Qty><QU></QU>"
                       "<UP>12.345</UP><IT>24.69</IT><Description><CompleteText><DetailTxt></DetailTxt><OutlineText>"
                       "<OutlTxt><TextOutlTxt><p><span>A&lt;B</span></p></TextOutlTxt></OutlTxt></OutlineText>"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("<Item ID=\"I4\" RNoPart=\"20\"><Provis>WithoutTotal</Provis><QU></QU><UP>12.30</UP></Item>"),
        std::string::npos);
    EXPECT_NE(out.find("<Date>2026-03-07</Date>"), std::string::npos);

    // Without prices there are no totals at all.
    p.HasEP = q.HasEP = false;
    out = S8(WriteXmlText(doc, wmSave, TestStamp));
    EXPECT_EQ(out.find("Totals"), std::string::npos);
}

TEST(GaebXmlWriter, RawMarkupOfUnchangedTextsFromXml)
{
    TGaebDoc doc;
    doc.FileFormat = gfXml;
    doc.XmlOwnRaw = u"<OWN><AwardNo>7</AwardNo></OWN>";
    doc.XmlAddTextRaw = u"<AddText><DetailAddText><p>V</p></DetailAddText></AddText>";
    doc.BieterPLZ = u"12345"; // the postcode alone makes no CTR
    TGaebItem& p = Add(doc.Items, gkPosition, u"0010");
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
    EXPECT_NE(out.find("<ALNGroupNo>2</ALNGroupNo><ALNSerNo>1</ALNSerNo><Provis>WithoutTotal</Provis>"), std::string::npos);
    EXPECT_NE(out.find("<Description><CompleteText><DetailTxt><Text><p>L</p></Text></DetailTxt><OutlineText><OutlTxt>"
                       "<TextOutlTxt><p>K</p></TextOutlTxt></OutlTxt></OutlineText></CompleteText></Description>"),
        std::string::npos);
    EXPECT_EQ(out.find("<CTR>"), std::string::npos);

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
    TGaebDoc doc;
    for (int i = 0; i < 3; ++i) {
        TGaebItem& pos = Add(doc.Items, gkPosition, u"0010");
        TRichText paras;
        for (int p = 0; p < 9000 * i + 1; ++p)
            paras.push_back(PlainTextToParas(u"Stütze \u20AC 5 \U0001D11E & <" + std::u16string(p % 7, u'x'))[0]);
        pos.Langtext = std::move(paras);
    }
    for (TGaebWriteMode mode : {wmSave, wmAngebot})
        EXPECT_EQ(WriteXmlBytes(doc, mode, TDateTime{}), U16ToUtf8(WriteXmlText(doc, mode, TDateTime{})));
}
