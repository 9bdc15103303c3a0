// Text complements through the writers: a tender saved as it was read, with
// the bidder's entries filled in, handed in as a bid, and converted.

#include "write/GaebWriter.h"

#include "model/BidderEntries.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

namespace {

// One complement found in a long text, with the item whose Langtext holds it; both pointers borrow
// from the loaded document, which must outlive the vector.
struct TFound {
    const TGaebItem* Item;
    const TTextComplement* C;
};

// Walks items depth first, each item's own runs before its children's. Two loads of the same tree
// therefore give vectors that line up index by index, which the tests below rely on.
void Collect(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TFound>& Out)
{
    for (const auto& item : Items) {
        for (const TRichPara& p : item->Langtext.Paras())
            for (const TRun& r : p.Runs)
                if (r.Compl)
                    Out.push_back({item.get(), r.Compl.get()});
        Collect(item->Children, Out);
    }
}

std::vector<TFound> Complements(const TGaebDoc& Doc)
{
    std::vector<TFound> out;
    Collect(Doc.Items, out);
    return out;
}

// Fills the open entries in order with the given values.
void FillEntries(TGaebDoc& Doc, const std::vector<std::u16string>& Values)
{
    // CollectBidderEntries gives the entries in order and values are handed out in that order.
    // Values beyond the entry count are ignored, and entries past the last value are left
    // untouched, so two values for three entries leave the third as it was.
    std::vector<TBidderEntry> entries = CollectBidderEntries(Doc);
    std::size_t v = 0;
    for (TBidderEntry& e : entries)
        if (v < Values.size())
            e.Item->SetComplementValue(e.At, Values[v++]);
}

// Returns the first span that starts at From and ends with the first To after it, both markers
// included, or an empty string if either is missing. For example, Between("a<b>c</b>d", "<b>",
// "</b>") gives "<b>c</b>".
std::string Between(const std::string& Text, const std::string& From, const std::string& To)
{
    const std::size_t a = Text.find(From);
    if (a == std::string::npos)
        return {};
    const std::size_t b = Text.find(To, a);
    return b == std::string::npos ? std::string() : Text.substr(a, b + To.size() - a);
}

} // namespace

TEST(GaebTextComplement, UnchangedTenderGivesBackItsMarkup)
{
    auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    const std::string dir = MakeTempDir();
    SaveGaebFile(*doc, dir + "/a.X83", wmSave, TestStamp);
    const std::string written = ReadTextFile(dir + "/a.X83");
    const std::string source = ReadTextFile(FixturePath("xml/TextComplements.X83"));
    // The long text as the source held it, complements with their attributes and repeated number included.
    const std::string detail = Between(source, "<DetailTxt>", "</DetailTxt>");
    // Guards against an empty or wrong span: the source's long text must carry complements, or
    // finding it in the output would prove nothing.
    ASSERT_NE(detail.find("ArtChrIdent"), std::string::npos);
    EXPECT_NE(written.find(detail), std::string::npos) << written;
    // Only an empty result passes here; the "skip" accepted by the corpus tests would fail.
    EXPECT_EQ(ValidateXml(dir + "/a.X83"), "");
}

TEST(GaebTextComplement, FilledEntriesAreWrittenIntoTheStoredText)
{
    auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    // The ampersand in the first value checks that the rewritten body escapes it as &amp;.
    FillEntries(*doc, {U("Muster & Söhne X-100"), U("Typ 4")});
    const std::string dir = MakeTempDir();
    SaveGaebFile(*doc, dir + "/a.X83", wmSave, TestStamp);
    const std::string written = ReadTextFile(dir + "/a.X83");
    // Only the filled entries are written anew; the rest of the text is the source's.
    EXPECT_NE(written.find("<p><span>Angeb. Produkt: '</span><TextComplement Kind=\"Bidder\" MarkLbl=\"2\"><ComplBody>"
                           "<p><span>Muster &amp; Söhne X-100</span></p></ComplBody></TextComplement><span>'</span></p>"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find("<TextComplement Kind=\"Bidder\" MarkLbl=\"3\"><ComplCaption><p><span>Typ: </span></p>"
                           "</ComplCaption><ComplBody><p><span>Typ 4</span></p></ComplBody></TextComplement>"),
        std::string::npos)
        << written;
    const std::string source = ReadTextFile(FixturePath("xml/TextComplements.X83"));
    // The owner's complement, which filling leaves alone, must come back exactly as the source
    // wrote it.
    EXPECT_NE(written.find(Between(source, "<TextComplement Kind=\"Owner\"", "</TextComplement>")), std::string::npos);
    EXPECT_EQ(ValidateXml(dir + "/a.X83"), "");

    auto back = LoadGaebFile(dir + "/a.X83");
    const auto before = Complements(*doc);
    const auto after = Complements(*back);
    // Reading the saved file gives as many complements as before, each equal to its counterpart,
    // so filled values and still-open entries both survive the save.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*after[i].C, *before[i].C);
    }
    // In document order the filled product entry is the second complement.
    EXPECT_EQ(after[1].C->Value(), U("Muster & Söhne X-100"));
    EXPECT_FALSE(after[1].C->IsOpen());
    EXPECT_TRUE(after[3].C->IsOpen()); // the entry of the second position stays open
}

TEST(GaebTextComplement, BidCarriesTheEntriesAndValidatesInBothVersions)
{
    // The same filled bid is written under the 3.3 and the 3.2 namespace, and each must validate
    // and read back.
    for (const char16_t* ns : {u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3", u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2"}) {
        SCOPED_TRACE(S8(ns));
        auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
        doc->XmlNamespace = ns;
        doc->BieterName1 = U("Bau GmbH");
        FillEntries(*doc, {U("Muster X-100"), U("Typ 4")});
        const std::string dir = MakeTempDir();
        SaveGaebFile(*doc, dir + "/a.X84", wmAngebot, TestStamp);
        const std::string written = ReadTextFile(dir + "/a.X84");
        // The bid's item keeps only its number, quantity and the bidder's complements. Its short
        // text, unit, surrounding text and the caption "Typ: " that the saved tender kept are all
        // left out.
        EXPECT_EQ(Between(written, "<Item ID=\"I3\"", "</Item>"),
            "<Item ID=\"I3\" RNoPart=\"10\"><Qty>4.000</Qty><Description><CompleteText><DetailTxt>"
            "<TextComplement Kind=\"Bidder\" MarkLbl=\"2\"><ComplBody><p><span>Muster X-100</span></p></ComplBody>"
            "</TextComplement><TextComplement Kind=\"Bidder\" MarkLbl=\"3\"><ComplBody><p><span>Typ 4</span></p>"
            "</ComplBody></TextComplement></DetailTxt></CompleteText></Description></Item>");
        // An open entry goes in marked empty.
        EXPECT_NE(written.find("<TextComplement Kind=\"Bidder\" MarkLbl=\"1\" Empty=\"Yes\"><ComplBody/></TextComplement>"),
            std::string::npos);
        EXPECT_EQ(ValidateXml(dir + "/a.X84"), "") << written;

        auto back = LoadGaebFile(dir + "/a.X84");
        // Read back, the bid gives all three bidder entries in the order they were filled: two
        // with values, the third still open.
        const std::vector<TBidderEntry> entries = CollectBidderEntries(*back);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].Value, U("Muster X-100"));
        EXPECT_EQ(entries[1].Value, U("Typ 4"));
        EXPECT_TRUE(entries[2].Open);
    }
}

TEST(GaebTextComplement, Gaeb2000KeepsKindLabelAndBodyInBookmarks)
{
    auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    // Only the first entry is filled, so both filled and open complements have to cross GAEB 2000.
    FillEntries(*doc, {U("Muster X-100")});
    const std::string dir = MakeTempDir();
    SaveGaebFile(*doc, dir + "/a.P83", wmSave, TestStamp);
    auto back = LoadGaebFile(dir + "/a.P83");
    const auto before = Complements(*doc);
    const auto after = Complements(*back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        // The check goes field by field (kind, label, openness, value) instead of comparing whole
        // complements as the XML tests do.
        EXPECT_EQ(after[i].C->Kind, before[i].C->Kind);
        EXPECT_EQ(after[i].C->MarkLbl, before[i].C->MarkLbl);
        EXPECT_EQ(after[i].C->IsOpen(), before[i].C->IsOpen());
        EXPECT_EQ(after[i].C->Value(), before[i].C->Value());
        // Caption and tail stand as text around the bookmark: the line reads the same.
        EXPECT_EQ(ParasToPlain(after[i].Item->Langtext.Paras()), ParasToPlain(before[i].Item->Langtext.Paras()));
    }
}

// A real tender asks two entries of the bidder; filled in, the bid validates
// and gives them back.
TEST(GaebTextComplement, CorpusTenderFilledAndBid)
{
    const std::string tender = "gaeb-corpus/meindonut+gaeb-parser/tests/official_tests_gaeb_da_xml_3_3/bauausfuehrung/"
                               "Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 04 04 2024.x83";
    if (!SharedAvailable(tender))
        GTEST_SKIP() << "corpus missing";
    auto doc = LoadGaebFile(SharedPath(tender));
    std::vector<TBidderEntry> entries = CollectBidderEntries(*doc);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Caption, U("Breite von"));
    EXPECT_TRUE(entries[0].Open);
    // Filling in order gives the first entry 120 and the second 210, and both must survive the
    // bid's save and reload.
    FillEntries(*doc, {U("120"), U("210")});
    doc->BieterName1 = U("Bau GmbH");
    const std::string dir = MakeTempDir();
    SaveGaebFile(*doc, dir + "/a.X84", wmAngebot, TestStamp);
    EXPECT_EQ(ValidateXml(dir + "/a.X84"), "");
    auto back = LoadGaebFile(dir + "/a.X84");
    entries = CollectBidderEntries(*back);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Value, U("120"));
    EXPECT_EQ(entries[1].Value, U("210"));
}

// The PV tender's client values: unchanged through a save, and its GAEB 2000
// twin marks the same eight bodies with bookmarks.
TEST(GaebTextComplement, CorpusOwnerValuesInBothTwins)
{
    const std::string dirIn = "gaeb-corpus/ddrews-de+gaeb-converter/TestData/";
    const std::string xml = dirIn + "3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83";
    const std::string p83 = dirIn + "3726 260218 LV Photovoltaikanlage GAEB 2000.p83";
    if (!SharedAvailable(xml) || !SharedAvailable(p83))
        GTEST_SKIP() << "corpus missing";
    auto fromXml = LoadGaebFile(SharedPath(xml));
    auto fromP83 = LoadGaebFile(SharedPath(p83));
    const auto a = Complements(*fromXml);
    const auto b = Complements(*fromP83);
    // Both twins hold eight complements. Because Complements walks both trees in the same order,
    // index i in one matches index i in the other by item number, kind and label.
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].Item->OZ, b[i].Item->OZ);
        EXPECT_EQ(a[i].C->Kind, ckOwner);
        EXPECT_EQ(b[i].C->Kind, ckOwner);
        EXPECT_EQ(b[i].C->MarkLbl, a[i].C->MarkLbl);
        // The XML body holds the quotes that GAEB 2000 leaves outside the bookmark.
        EXPECT_NE(a[i].C->Value().find(b[i].C->Value()), std::u16string::npos);
    }
    const std::string dir = MakeTempDir();
    // The XML twin, saved unchanged and read back, must give complements equal in every field to
    // those first read.
    SaveGaebFile(*fromXml, dir + "/a.X83", wmSave, TestStamp);
    auto saved = LoadGaebFile(dir + "/a.X83");
    const auto c = Complements(*saved);
    ASSERT_EQ(c.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(*c[i].C, *a[i].C);
}
