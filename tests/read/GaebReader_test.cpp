/*
 * Tests that LoadGaebFile picks its reader from a file's leading bytes rather than its extension,
 * that open failures come through as EGaebError messages, and that a shared corpus loads with item
 * counts matching a raw scan of each XML file. Message turns a thrown EGaebError into its text,
 * and ExpectOutcome maps that text plus the loaded document's FileFormat onto one TOutcome.
 * ExpectOutcomes writes each case to its own .X83 file before checking it. The corpus test pairs
 * CountTags, a plain start-tag scan, with CountItems, a walk over the loaded tree, and then
 * reparses every stored markup piece.
 */
#include "read/GaebReader.h"
#include "read/GaebXmlReader.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>

namespace {

// Compared only as a prefix in ExpectOutcome, so the reader may add detail after it.
const std::string Gaeb90Refused = "Die Datei ist keine lesbare GAEB-90-Datei";
// Compared whole, so any change to its wording breaks every Unknown case.
const std::string UnknownMessage = "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.";
// Smallest GAEB 2000 text the detection cases build on; other cases put bytes before or after it
// to change what is read first.
const std::string MinimalP2000 = "#begin[GAEB]\r\n#begin[GAEBInfo]\r\n[Version]1.2[end]\r\n#end[GAEBInfo]\r\n#end[GAEB]\r\n";

enum class TOutcome {
    P2000,   // handed to the GAEB 2000 reader
    Xml,     // loaded by the XML reader
    XmlError, // handed to the XML reader, which refuses the text as not well-formed
    Gaeb90,  // loaded by the GAEB 90 reader
    Gaeb90Refused, // handed to the GAEB 90 reader, which finds no record in it
    // LoadGaebFile recognises no format and throws UnknownMessage.
    Unknown,
};

// Runs F and returns the text of an EGaebError it throws, or an empty string when F returns
// normally; exceptions of any other type pass through and fail the test.
std::string Message(const std::function<void()>& F)
{
    try {
        F();
    } catch (const EGaebError& e) {
        return e.what();
    }
    return "";
}

void ExpectOutcome(const std::string& Path, TOutcome Expected)
{
    // Stays null when loading throws, which is why each success branch asserts on it before
    // dereferencing.
    std::unique_ptr<TGaebDoc> doc;
    std::string what = Message([&] { doc = LoadGaebFile(Path); });
    switch (Expected) {
    case TOutcome::P2000:
        EXPECT_EQ(what, "");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->FileFormat, gfP2000);
        break;
    case TOutcome::Xml:
        EXPECT_EQ(what, "");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->FileFormat, gfXml);
        break;
    case TOutcome::XmlError:
        // Matched as a substring because the message carries other text around this phrase.
        EXPECT_NE(what.find("ist keine wohlgeformte XML-Datei"), std::string::npos) << what;
        break;
    case TOutcome::Gaeb90:
        EXPECT_EQ(what, "");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->FileFormat, gfGaeb90);
        break;
    case TOutcome::Gaeb90Refused:
        EXPECT_TRUE(what.starts_with(Gaeb90Refused)) << what;
        break;
    case TOutcome::Unknown:
        EXPECT_EQ(what, UnknownMessage);
        break;
    }
}

struct TDetectionCase {
    const char* Name;
    std::string Bytes;
    TOutcome Outcome;
};

// Each case's bytes in a file named .X83: the extension never decides.
template <std::size_t N>
void ExpectOutcomes(const TDetectionCase (&Cases)[N])
{
    std::string dir = MakeTempDir();
    int n = 0;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Numbered names give every case its own file in one temporary directory, so no case reads
        // bytes left by an earlier one.
        std::string path = dir + "/lv" + std::to_string(n++) + ".X83";
        WriteWholeFile(path, c.Bytes);
        ExpectOutcome(path, c.Outcome);
    }
}

TEST(LoadGaebFile, DetectionByFirstBytes)
{
    // UTF-8 byte order mark; the cases show it is passed over before detection, yet a file holding
    // only the mark is still Unknown.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string xmlBody = "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\"><Award><DP>83</DP></Award></GAEB>";
    // A key line ahead of #begin[ makes the text Unknown, but a later <GAEB turns it into an XML
    // attempt, so the XML check looks past the first line. That look is bounded: a 5007-byte
    // comment pushes the root tag past 4096 bytes and the file is Unknown. GAEB 90 is chosen by a
    // leading two-digit record, even after blanks, or behind an 80-byte T0 line (2 + 72 + 6); with
    // 71 blanks the line is 79 bytes and is refused.
    const TDetectionCase cases[] = {
        {"empty file", "", TOutcome::Unknown},
        {"GAEB 2000", MinimalP2000, TOutcome::P2000},
        {"GAEB 2000 with byte order mark and blank lines", bom + "\r\n\r\n \t" + MinimalP2000, TOutcome::P2000},
        {"GAEB 2000 in capitals", "#BEGIN[GAEB]\r\n#END[GAEB]\r\n", TOutcome::P2000},
        {"GAEB 2000 quoting <GAEB", "#begin[GAEB]\r\n[Text]<GAEB>[end]\r\n#end[GAEB]\r\n", TOutcome::P2000},
        {"key line before #begin[", "[Datum]01.01.2024[end]\r\n" + MinimalP2000, TOutcome::Unknown},
        {"key line before #begin[ with <GAEB", "[Datum]01.01.2024[end]\r\n" + MinimalP2000 + "<GAEB>",
         TOutcome::XmlError},
        {"XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + xmlBody, TOutcome::Xml},
        {"XML declaration in capitals", "<?XML VERSION=\"1.0\"?>\n" + xmlBody, TOutcome::Xml},
        {"byte order mark and blanks before the declaration", bom + "\r\n  <?xml version=\"1.0\"?>" + xmlBody,
         TOutcome::Xml},
        {"comment before the root", "<!-- Export -->\n" + xmlBody, TOutcome::Xml},
        {"root tag in lower case", "<!-- Export -->\n<gaeb/>", TOutcome::Xml},
        {"declaration but broken", "<?xml version=\"1.0\"?><GAEB>", TOutcome::XmlError},
        {"root tag beyond the first 4096 bytes", "<!--" + std::string(5000, '-') + "-->" + xmlBody,
         TOutcome::Unknown},
        {"GAEB 90 record", "00                                                        T0  83   01\r\n",
         TOutcome::Gaeb90},
        {"GAEB 90 after blanks", "\r\n  12 Satz", TOutcome::Gaeb90Refused},
        {"GAEB 90 behind a preamble record", "T0" + std::string(72, ' ') + "000001\r\n00", TOutcome::Gaeb90},
        {"preamble-like line of other length", "T0" + std::string(71, ' ') + "000001\r\n00", TOutcome::Unknown},
        {"one digit and a letter", "1A Satz", TOutcome::Unknown},
        {"one digit only", "7", TOutcome::Unknown},
        {"plain text", "Leistungsverzeichnis", TOutcome::Unknown},
        {"byte order mark only", bom, TOutcome::Unknown},
    };
    ExpectOutcomes(cases);
}

// Widens each byte to one UTF-16 code unit by adding a zero byte after it (little endian) or
// before it (big endian), so the input must be ASCII.
std::string Utf16(std::string_view Ascii, bool BigEndian)
{
    std::string out;
    for (char c : Ascii)
        out += BigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

TEST(LoadGaebFile, Utf16XmlIsRecognised)
{
    ExpectOutcome(FixturePath("xml/EncodingUtf16.X83"), TOutcome::Xml);
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><GAEB><Award><DP>83</DP></Award></GAEB>";
    const std::string comment = "\r\n<!-- Export --><GAEB><Award><DP>83</DP></Award></GAEB>";
    // XML is recognised in either byte order with or without a mark, even after a comment; GAEB
    // 2000 or plain text in UTF-16 stays Unknown.
    const TDetectionCase cases[] = {
        {"little endian without mark", Utf16(xml, false), TOutcome::Xml},
        {"big endian without mark", Utf16(xml, true), TOutcome::Xml},
        {"big endian with mark", "\xFE\xFF" + Utf16(xml, true), TOutcome::Xml},
        {"root tag after a comment", Utf16(comment, false), TOutcome::Xml},
        {"GAEB 2000 in UTF-16", Utf16("#begin[GAEB]\r\n#end[GAEB]\r\n", false), TOutcome::Unknown},
        {"text in UTF-16", "\xFF\xFE" + Utf16("Leistungsverzeichnis", false), TOutcome::Unknown},
    };
    ExpectOutcomes(cases);
}

TEST(LoadGaebFile, SampleTender)
{
    auto doc = LoadGaebFile(std::string(BRISOLT_SAMPLES_DIR) + "/Neubau_Kita.X83");
    EXPECT_EQ(doc->FileFormat, gfXml);
    // Items holds only top-level entries, so this counts those and not nested positions.
    EXPECT_EQ(doc->Items.size(), 2u);
    EXPECT_EQ(S8(doc->SourceFormat), "GAEB DA XML 3.3");
}

TEST(LoadGaebFile, FileErrorsPassThrough)
{
    std::string what = Message([] { LoadGaebFile("/nonexistent/lv.X83"); });
    EXPECT_EQ(what, "Die Datei \"/nonexistent/lv.X83\" kann nicht geöffnet werden: "
                    "Datei oder Verzeichnis nicht gefunden.");
    // Opening a directory must also end in an EGaebError; only that some message arrives is
    // checked.
    EXPECT_NE(Message([] { LoadGaebFile(MakeTempDir()); }), "");
}

// Ranges, positions and remarks of an XML file, counted by a plain scan of
// its start tags rather than through a DOM.
struct TTagCount {
    std::size_t Ranges = 0, Positions = 0, Remarks = 0;
};

// Skips comments and CDATA sections whole, so markup quoted inside them is not counted, and strips
// any namespace prefix before comparing names. A closing tag such as </Item> yields an empty name
// because the name scan stops at '/', so each element is counted once.
TTagCount CountTags(const std::string& Text)
{
    TTagCount count;
    bool award = false;
    std::size_t p = 0;
    while ((p = Text.find('<', p)) != std::string::npos) {
        if (Text.compare(p, 4, "<!--") == 0) {
            // An unterminated comment or CDATA section makes find return npos, and the next search
            // from npos ends the loop.
            p = Text.find("-->", p);
            continue;
        }
        if (Text.compare(p, 9, "<![CDATA[") == 0) {
            p = Text.find("]]>", p);
            continue;
        }
        std::size_t e = ++p;
        while (e < Text.size() && !std::isspace(static_cast<unsigned char>(Text[e])) && Text[e] != '>' &&
               Text[e] != '/')
            ++e;
        std::string name = Text.substr(p, e - p);
        name = name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
        if (name == "Award")
            award = true;
        else if (name == "BoQCtgy")
            ++count.Ranges;
        else if (name == "Item")
            ++count.Positions;
        else if (name == "Remark")
            ++count.Remarks;
    }
    // Only the award section holds a bill of quantities that is read (an invoice has none).
    return award ? count : TTagCount();
}

// Walks the loaded tree depth first; any kind other than gkBereich or gkPosition counts as a
// remark, so the three totals together equal the number of items.
TTagCount CountItems(const TGaebDoc& Doc)
{
    TTagCount count;
    // Held in a std::function so the lambda can call itself through the captured reference.
    std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&)> walk =
        [&](const std::vector<std::unique_ptr<TGaebItem>>& Items) {
            for (const auto& i : Items) {
                (i->Kind == gkBereich ? count.Ranges : i->Kind == gkPosition ? count.Positions : count.Remarks)++;
                walk(i->Children);
            }
        };
    walk(Doc.Items);
    return count;
}

// The writer puts stored markup unchanged into a document whose root declares
// the namespace as default; each piece must be well-formed there.
void ExpectInsertableMarkup(const TGaebDoc& Doc)
{
    // Starts with the document-level raw pieces, then adds the short and long text markup of every
    // item at any depth.
    std::vector<std::u16string> pieces = {Doc.XmlOwnRaw, Doc.XmlAddTextRaw};
    std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&)> walk =
        [&](const std::vector<std::unique_ptr<TGaebItem>>& Items) {
            for (const auto& i : Items) {
                pieces.push_back(XmlKurztextRaw(*i));
                pieces.push_back(XmlLangtextRaw(*i));
                walk(i->Children);
            }
        };
    walk(Doc.Items);
    for (const std::u16string& piece : pieces) {
        std::string xml = "<GAEB xmlns=\"" + S8(Doc.XmlNamespace) + "\">" + S8(piece) + "</GAEB>";
        pugi::xml_document check;
        // A piece that is not well-formed under the declared default namespace fails here, and the
        // message shows its first 200 characters.
        pugi::xml_parse_result r = check.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        ASSERT_TRUE(r) << r.description() << ": " << S8(piece).substr(0, 200);
    }
}

TEST(GaebCorpus, EveryFileLoadsOrIsRefusedByItsFormat)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "no GAEB corpus";
    std::vector<std::string> exts;
    // Builds x80 to x89, p80 to p89 and d80 to d89; with x89b and xml these are the 32 extensions
    // searched.
    for (char phase = '0'; phase <= '9'; ++phase)
        for (const char* kind : {"x8", "p8", "d8"})
            exts.push_back(std::string(kind) + phase);
    exts.insert(exts.end(), {"x89b", "xml"});
    std::vector<std::string> files = FilesWithExtensions(SharedPath("gaeb-corpus"), exts);
    ASSERT_FALSE(files.empty());

    int xmlFiles = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string ext = file.substr(file.rfind('.') + 1);
        // The first letter of the extension decides the expected format: d for GAEB 90, p for GAEB
        // 2000, and anything else, including xml and x89b, for XML.
        char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[0])));
        std::unique_ptr<TGaebDoc> doc;
        std::string what = Message([&] { doc = LoadGaebFile(file); });
        if (kind == 'd') {
            EXPECT_EQ(what, "");
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->FileFormat, gfGaeb90);
        } else if (kind == 'p') {
            EXPECT_EQ(what, "");
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->FileFormat, gfP2000);
        } else {
            ++xmlFiles;
            // ASSERT rather than EXPECT, since the count comparisons below are meaningless once
            // loading failed.
            ASSERT_EQ(what, "");
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->FileFormat, gfXml);
            TTagCount tags = CountTags(ReadTextFile(file));
            TTagCount items = CountItems(*doc);
            EXPECT_EQ(items.Ranges, tags.Ranges);
            EXPECT_EQ(items.Positions, tags.Positions);
            EXPECT_EQ(items.Remarks, tags.Remarks);
            ExpectInsertableMarkup(*doc);
        }
    }
    // Guards against a corpus that matched too few XML files for the count comparisons to carry
    // weight.
    EXPECT_GT(xmlFiles, 30);
}

} // namespace

// Long texts stay in the source until asked for; a walk over them (Peek,
// ForEachPara) leaves them there, and every way gives the same paragraphs.
TEST(LoadGaebFile, LongTextsAreReadWhenFirstAskedFor)
{
    for (const char* name : {"/Neubau_Kita.X83", "/Rohbau_Kita.P83"}) {
        SCOPED_TRACE(name);
        auto doc = LoadGaebFile(std::string(BRISOLT_SAMPLES_DIR) + name);
        std::vector<const TGaebItem*> items;
        std::vector<const TGaebItem*> pending;
        for (const auto& i : doc->Items)
            pending.push_back(i.get());
        // Collects every item at any depth with an explicit stack; the visiting order does not
        // matter for the checks.
        while (!pending.empty()) {
            const TGaebItem* i = pending.back();
            pending.pop_back();
            items.push_back(i);
            for (const auto& c : i->Children)
                pending.push_back(c.get());
        }
        int deferred = 0;
        for (const TGaebItem* i : items) {
            // Items whose long text is already read are skipped; each sample must still leave at
            // least one unread, checked after the loop.
            if (i->Langtext.IsRead())
                continue;
            ++deferred;
            // Peek and ForEachPara must both leave the text unread; only the later Paras() call
            // marks it read, so these three reads must stay in this order.
            const TRichText peeked = *i->Langtext.Peek();
            EXPECT_FALSE(i->Langtext.IsRead());
            EXPECT_FALSE(peeked.empty());
            TRichText walked;
            i->Langtext.ForEachPara([&walked](const TRichPara& p) { walked.push_back(p); });
            EXPECT_FALSE(i->Langtext.IsRead());
            EXPECT_EQ(walked, peeked);
            EXPECT_EQ(i->Langtext.Paras(), peeked);
            EXPECT_TRUE(i->Langtext.IsRead());
        }
        EXPECT_GT(deferred, 0);
    }
}
