/*
 * Writes a GAEB document as GAEB 2000 text: nested "#begin[Name]"/"#end[Name]" blocks holding
 * "[Key]value[end]" entries, indented two blanks per open block, with CR LF line ends. Run stores
 * the document, mode and stamp in members that every Write method reads, then writes GAEBInfo,
 * PrjInfo and the Vergabe block with its LV, walking the item tree through WriteItems. When the
 * document was read from a GAEB 2000 file, its source block tree is walked alongside: keys and
 * blocks the model does not hold are copied by CopyKeys and CopyNode, and unchanged texts go out
 * in their raw source form. Saving keeps the full LV; a bid (DP 84) writes only OZ, unit, marks
 * and prices per position and leaves notes out. Execute returns the text, and ExecuteBytes returns
 * Windows-1252 bytes plus warnings about lost characters and pictures.
 */
#include "write/GaebP2Writer.h"

#include "model/Clock.h"
#include "model/NumberFormat.h"
#include "model/RichPicture.h"
#include "model/Version.h"
#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"
#include "read/GaebRtf.h"
#include "read/ReadLimits.h"
#include "write/WriteSizeHint.h"

#include <charconv>
#include <functional>

namespace {

// Whether a block or key name of the source tree is one of Names.
bool InNames(std::string_view Name, std::initializer_list<std::string_view> Names)
{
    for (std::string_view n : Names)
        if (SameTextAscii(Name, n))
            return true;
    return false;
}

bool IsEuro(std::u16string_view Currency)
{
    return SameTextAscii(Currency, u"EUR");
}

// GAEB 2000 knows "M" (with total) and any other mark (without total); the
// XML value "WithTotal" must become "M" or it would read back as "ohne GB".
std::u16string P2Bedarf(const std::u16string& Raw)
{
    // Any other mark, including "M" itself, is returned unchanged.
    if (SameTextAscii(Raw, u"WithTotal"))
        return u"M";
    return Raw;
}

// The next CR or LF from From on (a plain loop: find_first_of tests every
// character against the set, which is slow on long RTF texts).
std::size_t FindLineEnd(std::u16string_view S, std::size_t From)
{
    for (std::size_t i = From; i < S.size(); ++i)
        if (S[i] == u'\r' || S[i] == u'\n')
            return i;
    return std::u16string_view::npos;
}

// A plain value as the reader decodes it: "&" as a reference, and a text that
// would pass for RTF with its opening brace as a reference.
std::u16string PlainValue(std::u16string_view S)
{
    // EscapeAmp turns "A & B" into "A &#38; B". If the result would still pass IsRtfText, only its
    // first "{" is replaced, so that the reader takes the value as plain text and not as RTF.
    std::u16string out = EscapeAmp(S);
    if (IsRtfText(out))
        out.replace(out.find(u'{'), 1, u"&#123;");
    return out;
}

// Whether every character of S has its own Windows-1252 byte.
bool FitsCp1252(std::u16string_view S)
{
    // Characters below 0x80 pass unchecked. Any other character must survive the round trip
    // through CharToCp1252 and back, so a character that maps to a substitute byte fails.
    for (char16_t c : S)
        if (c >= 0x80 && Cp1252ToChar(CharToCp1252(c)) != c)
            return false;
    return true;
}

// A value holds no "[end]": the reader ends the value at the first one, and
// whatever follows would be read as keys and blocks. The "[" of each is
// written as the hex escape \'5b in RTF and as a character reference in a
// plain value; the reader decodes both.
std::u16string EscapeValueEnds(std::u16string_view Value, std::size_t First, bool Rtf)
{
    // Example: Value "a[end]b" with First 1. "a" is copied and the bracket escape appended, and
    // from becomes 2. No further "[end]" is found, so "end]b" follows, giving "a&#91;end]b" for a
    // plain value.
    const std::u16string_view bracket = Rtf ? std::u16string_view(u"\\'5b") : u"&#91;";
    std::u16string out;
    out.reserve(Value.size() + 16);
    std::size_t from = 0;
    for (std::size_t at = First; at != std::u16string_view::npos; at = Value.find(u"[end]", at + 1)) {
        out.append(Value.substr(from, at - from));
        out.append(bracket);
        from = at + 1;
    }
    out.append(Value.substr(from));
    return out;
}

std::u16string TrimRightBlanks(std::u16string S)
{
    // Only blanks are cut, not TABs: "2.1  " becomes "2.1".
    while (!S.empty() && S.back() == u' ')
        S.pop_back();
    return S;
}

} // namespace

std::u16string TP2Writer::Execute(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp)
{
    // Execute does not hand in a warning list; only ExecuteBytes does, so picture warnings are
    // gathered only there.
    FText.Keep(EstimateWrittenSize(ADoc));
    Run(ADoc, AMode, AStamp);
    return std::move(SB);
}

TBytes TP2Writer::ExecuteBytes(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
    std::vector<std::u16string>* Warnings)
{
    // FWarnings holds the caller's list for the whole run. PictureLost writes nothing when it is
    // null.
    FWarnings = Warnings;
    TCp1252Out out;
    out.Bytes().reserve(EstimateWrittenSize(ADoc));
    // FText hands the written text to the encoder through this callback. Flush after Run passes on
    // whatever is still pending, so it must come before LostWarning is read and the bytes are
    // returned.
    FText.Encode([&out](std::u16string_view Piece) { out.Append(Piece); });
    Run(ADoc, AMode, AStamp);
    FText.Flush();
    FText.Keep(0);
    if (std::u16string lost = out.LostWarning(); Warnings && !lost.empty())
        Warnings->push_back(std::move(lost));
    return std::move(out.Bytes());
}

void TP2Writer::Run(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp)
{
    Doc = &ADoc;
    Mode = AMode;
    Stamp = AStamp;
    Prices = ADoc.HasPrices();
    // FromP2 gates every use of the source tree. Without it, SourceNode gives null, and the items
    // are written from the model alone.
    FromP2 = ADoc.FileFormat == gfP2000 && ADoc.SourceTree != nullptr;
    Ind = 0;
    Currency = ADoc.Waehrung.empty() ? u"EUR" : ADoc.Waehrung;
    // These pointers are reset on every run, so no block of an earlier document is seen again.
    SrcGaeb = SrcGaebInfo = SrcPrjInfo = SrcVergabe = SrcVergabeInfo = SrcLVInfo = nullptr;
    if (FromP2) {
        SrcGaeb = ADoc.SourceTree->Child("GAEB");
        SrcGaebInfo = Child(SrcGaeb, "GAEBInfo");
        SrcPrjInfo = Child(SrcGaeb, "PrjInfo");
        SrcVergabe = Child(SrcGaeb, "Vergabe");
        SrcVergabeInfo = Child(SrcVergabe, "VergabeInfo");
        SrcLVInfo = Child(Child(SrcVergabe, "LV"), "LVInfo");
    }
    // The source's breakdown blocks are copied, so its widths hold; otherwise
    // the breakdown must cover every range level for the numbers to read back.
    Lens = SrcLVInfo ? ADoc.Lens : BreakdownFor(ADoc);

    // The block order is fixed: GAEBInfo and PrjInfo inside WriteHeader, then Vergabe with its LV,
    // all enclosed in GAEB.
    BeginBlock(u"GAEB");
    WriteHeader();
    WriteVergabe();
    EndBlock(u"GAEB");
}

void TP2Writer::WriteLine(std::u16string_view Text)
{
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    FText.Put(Text);
    SB += u"\r\n";
    FText.FlushSome();
}

void TP2Writer::BeginBlock(std::u16string_view Name)
{
    // BeginBlock raises Ind after its line and EndBlock lowers it before its line, so both lines
    // of a block stand at the same indentation. Every BeginBlock needs its matching EndBlock, or
    // all later lines are indented wrongly.
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    SB += u"#begin[";
    SB += Name;
    SB += u"]\r\n";
    ++Ind;
}

void TP2Writer::EndBlock(std::u16string_view Name)
{
    --Ind;
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    SB += u"#end[";
    SB += Name;
    SB += u"]\r\n";
}

void TP2Writer::BeginBlock(const TP2Node& Node)
{
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    SB += u"#begin[";
    // The block name comes from the source tree's stored bytes, decoded by the node itself.
    Node.AppendDecoded(SB, Node.Name);
    SB += u"]\r\n";
    ++Ind;
}

void TP2Writer::EndBlock(const TP2Node& Node)
{
    --Ind;
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    SB += u"#end[";
    Node.AppendDecoded(SB, Node.Name);
    SB += u"]\r\n";
}

void TP2Writer::WriteKey(std::u16string_view Key, std::u16string_view Value)
{
    std::u16string escaped;
    // Escaping happens before the line split. The kind of escape follows whether the value is RTF:
    // "\'5b" inside RTF, "&#91;" in a plain value.
    if (const std::size_t first = Value.find(u"[end]"); first != std::u16string_view::npos) {
        escaped = EscapeValueEnds(Value, first, IsRtfText(Value));
        Value = escaped;
    }
    // A value without CR or LF is written on one line as "[Key]value[end]"; an empty value gives
    // "[Key][end]".
    if (FindLineEnd(Value, 0) == std::u16string_view::npos) {
        SB.append(static_cast<std::size_t>(2 * Ind), u' ');
        SB += u'[';
        FText.Put(Key);
        SB += u']';
        FText.Put(Value);
        SB += u"[end]\r\n";
        return;
    }
    // Otherwise "[Key]" stands on its own line, each line of the value follows at the block's
    // indentation, and "[end]" closes on a line of its own. Example: "a\r\nb\rc" gives the lines
    // "a", "b", "c"; "a\n" gives "a" and then an empty line.
    SB.append(static_cast<std::size_t>(2 * Ind), u' ');
    SB += u'[';
    FText.Put(Key);
    SB += u"]\r\n";
    // CR LF and lone CR count as one line end, as in the reader.
    std::size_t i = 0;
    while (true) {
        std::size_t end = FindLineEnd(Value, i);
        WriteLine(Value.substr(i, end == std::u16string_view::npos ? std::u16string_view::npos : end - i));
        if (end == std::u16string_view::npos)
            break;
        i = end + 1;
        if (Value[end] == u'\r' && i < Value.size() && Value[i] == u'\n')
            ++i;
    }
    WriteLine(u"[end]");
}

void TP2Writer::CopyKeys(const TP2Node* Node, TNames Excluded)
{
    if (!Node)
        return;
    // Keys are written in the source's order. Excluded names the keys that the caller writes
    // itself from the document.
    for (const auto& [key, value] : Node->Keys)
        if (!InNames(key, Excluded))
            CopyKey(*Node, key, value);
}

void TP2Writer::CopyKey(const TP2Node& Node, std::string_view Key, std::string_view Value)
{
    // FKey and FValue are members that are cleared and refilled for each key, so their buffers
    // serve every copied key.
    FKey.clear();
    Node.AppendDecoded(FKey, Key);
    FValue.clear();
    Node.AppendDecoded(FValue, Value);
    WriteKey(FKey, FValue);
}

void TP2Writer::CopyNode(const TP2Node* Node)
{
    if (!Node)
        return;
    // The walk keeps its own stack: a block tree may nest as deep as its file
    // is long. Blocks the reader would leave out by their depth are not written.
    std::vector<std::pair<const TP2Node*, std::size_t>> open; // block, its next child
    // Each entry of open pairs a block with the index of its next child to visit.
    BeginBlock(*Node);
    CopyKeys(Node, {});
    open.emplace_back(Node, 0);
    while (!open.empty()) {
        const TP2Node* node = open.back().first;
        std::size_t& next = open.back().second;
        // A child is opened only while Ind is below MaxBlockDepth. A block at that depth is still
        // written with its keys, but its children are skipped and it closes at once.
        if (next < node->Children.size() && Ind < MaxBlockDepth) {
            const TP2Node* child = node->Children[next++].get();
            BeginBlock(*child);
            CopyKeys(child, {});
            open.emplace_back(child, 0);
        } else {
            EndBlock(*node);
            open.pop_back();
        }
    }
}

void TP2Writer::CopySums(const TP2Node* Node)
{
    // Sums are taken from the source only when saving.
    if (!Node || Mode != wmSave)
        return;
    for (const auto& [key, value] : Node->Keys) {
        // A sum that is not zero would be stale: without prices the LV totals nothing.
        double sum = 0;
        // Example: Summe "0,00" parses to zero and is copied, while "1.234,50" is left out. USt is
        // copied whatever its value.
        const bool zero = ParseGaebNumber(Node->Decode(value), sum) && sum == 0;
        if (SameTextAscii(key, "USt") || (zero && InNames(key, {"Summe", "SummeBrutto"})))
            CopyKey(*Node, key, value);
    }
}

void TP2Writer::PictureLost(const TRichPara& Para, std::u16string_view Place)
{
    if (!FWarnings)
        return;
    // Callers pass only picture paragraphs, so Image is used without a check.
    const TRichImage& picture = *Para.Image;
    std::u16string what = picture.Data.empty() ? std::u16string(u"Ein leeres Bild")
                                               : u"Ein Bild im Format " + std::u16string(ImageKindName(picture.Kind));
    FWarnings->push_back(std::u16string(Place) + u": " + what +
                         u" kann eine GAEB-2000-Datei nicht aufnehmen; es fehlt in der gespeicherten Datei.");
}

const TP2Node* TP2Writer::SourceNode(const TGaebItem& Item) const
{
    // An item of a document not read from GAEB 2000 gets no source block here, whatever
    // Item.Source holds.
    return FromP2 ? Item.Source : nullptr;
}

bool TP2Writer::WriteLangtext(const TGaebItem& Item, std::u16string_view Key, const std::function<void()>& Before)
{
    // An unchanged long text is written as read from the source. An empty raw form falls through
    // to the RTF built from the paragraphs.
    if (FromP2 && Item.LangtextUnchanged()) {
        const std::u16string raw = P2LangtextRaw(Item);
        if (!raw.empty()) {
            Before();
            WriteKey(Key, raw);
            return true;
        }
    }
    // RichToRtf line by line as WriteKey writes it, paragraph by paragraph,
    // so that neither the text nor its RTF is ever held whole.
    bool any = false;
    std::u16string line;
    Item.Langtext.ForEachPara([&](const TRichPara& p) {
        // Before runs once, just before the first output, so the caller can open its enclosing
        // block only when there is text. An empty Langtext neither calls Before nor writes the
        // key, and the result is false.
        if (!any) {
            Before();
            SB.append(static_cast<std::size_t>(2 * Ind), u' ');
            SB += u'[';
            SB += Key;
            SB += u"]\r\n";
            WriteLine(RtfHeaderLine());
            any = true;
        }
        line.clear();
        // False marks a picture paragraph. Its lines are written when RTF can hold the picture;
        // otherwise a warning names the item and the picture is dropped.
        if (!AppendRtfParaLine(line, p)) {
            if (!ForEachRtfPictureLine(p, [&](std::u16string_view L) { WriteLine(L); }))
                PictureLost(p, ItemPlace(Item));
            return;
        }
        // Text lines get the same RTF escape for "[end]" that WriteKey applies to a whole value.
        if (const std::size_t first = line.find(u"[end]"); first != std::u16string::npos)
            line = EscapeValueEnds(line, first, true);
        WriteLine(line);
    });
    // The closing "}" and "[end]" complete WriteKey's multi-line form; the key's own line was
    // written with the first paragraph.
    if (any) {
        WriteLine(u"}");
        WriteLine(u"[end]");
    }
    return any;
}

std::u16string_view TP2Writer::KurztextOut(const TGaebItem& Item, std::u16string& Scratch) const
{
    // The result is a view into Scratch, which must outlive its use.
    if (FromP2 && Item.KurztextUnchanged()) {
        Scratch = P2KurztextRaw(Item);
        if (!Scratch.empty())
            return Scratch;
    }
    return NewKurztext(Item, Scratch);
}

std::u16string_view TP2Writer::NewKurztext(const TGaebItem& Item, std::u16string& Scratch) const
{
    // The file is Windows-1252; a short text with other characters goes as
    // RTF, whose \uN escapes keep them (the reader takes RTF short texts).
    if (!FitsCp1252(Item.Kurztext))
        Scratch = RichToRtf(PlainTextToParas(Item.Kurztext));
    else
        Scratch = PlainValue(Item.Kurztext);
    return Scratch;
}

void TP2Writer::WriteHeader()
{
    BeginBlock(u"GAEBInfo");
    // These keys are always written anew. When saving, the source keys of the same names are
    // excluded below, so none appears twice.
    WriteKey(u"Version", u"1.1");
    WriteKey(u"VersMon", u"11");
    WriteKey(u"VersJahr", u"2000");
    WriteKey(u"Datum", TodayGerman(Stamp));
    WriteKey(u"Uhrzeit", NowHm(Stamp));
    WriteKey(u"ProgSystem", u"Brisolt Editor");
    WriteKey(u"ProgName", ProgramNameAndVersion());
    WriteKey(u"Zeichensatz", u"ANSI");
    // Keys of other programs (such as "_GAEBXML") describe the LV, not the
    // writing program, and go along.
    if (Mode == wmSave && SrcGaebInfo) {
        CopyKeys(SrcGaebInfo,
            {"Version", "VersMon", "VersJahr", "Datum", "Uhrzeit", "ProgSystem", "ProgName", "Zeichensatz"});
        for (const auto& child : SrcGaebInfo->Children)
            CopyNode(child.get());
    }
    EndBlock(u"GAEBInfo");

    BeginBlock(u"PrjInfo");
    WriteKey(u"Name", PlainValue(Doc->PrjName));
    WriteKey(u"Bez", PlainValue(Doc->PrjBez));
    // Wae is always written; WaeBez only for EUR.
    WriteKey(u"Wae", Currency);
    if (IsEuro(Currency))
        WriteKey(u"WaeBez", u"Euro");
    if (Mode == wmSave)
        CopyKeys(SrcPrjInfo, {"Name", "Bez", "Wae", "WaeBez"});
    EndBlock(u"PrjInfo");
}

void TP2Writer::WriteVergabe()
{
    BeginBlock(u"Vergabe");
    // A bid is always DP 84. Other modes keep the document's DP, or 83 when it has none.
    if (Mode == wmAngebot)
        WriteKey(u"DP", u"84");
    else
        WriteKey(u"DP", Doc->DP.empty() ? std::u16string(u"83") : Doc->DP);

    // When saving, a source VergabeInfo is copied whole, its own currency keys included. Otherwise
    // a fresh block carries only the document's currency.
    if (Mode == wmSave && SrcVergabeInfo) {
        CopyNode(SrcVergabeInfo);
    } else {
        BeginBlock(u"VergabeInfo");
        WriteKey(u"Wae", Currency);
        if (IsEuro(Currency))
            WriteKey(u"WaeBez", u"Euro");
        EndBlock(u"VergabeInfo");
    }

    if (Mode == wmSave) {
        // Source children other than VergabeInfo, LV and AN are copied, because those three are
        // written from the document. AG and ZusText then come from the source, not from AGAdresse
        // or Vorbemerkungen.
        if (SrcVergabe) {
            for (const auto& child : SrcVergabe->Children)
                if (!InNames(child->Name, {"VergabeInfo", "LV", "AN"}))
                    CopyNode(child.get());
        } else {
            if (!Doc->AGAdresse.empty() || !Doc->VergNr.empty()) {
                BeginBlock(u"AG");
                if (!Doc->VergNr.empty())
                    WriteKey(u"VergNr", PlainValue(Doc->VergNr));
                if (!Doc->AGAdresse.empty()) {
                    BeginBlock(u"Adresse");
                    const auto& lines = Doc->AGAdresse;
                    // The first four lines become Name1 to Name4. Lines beyond the sixth are not
                    // written.
                    for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
                        WriteKey(u"Name" + IntText(static_cast<int>(i) + 1), PlainValue(lines[i]));
                    // A fifth and sixth line (an XML address holds up to six)
                    // go to street and town, where the reader finds them again.
                    if (lines.size() > 4)
                        WriteKey(u"Strasse", PlainValue(lines[4]));
                    if (lines.size() > 5)
                        WriteKey(u"Ort", PlainValue(lines[5]));
                    EndBlock(u"Adresse");
                }
                EndBlock(u"AG");
            }
            if (!Doc->Vorbemerkungen.empty()) {
                BeginBlock(u"ZusText");
                // The warnings come first; RichToRtf then leaves out the pictures it cannot hold.
                for (const TRichPara& p : Doc->Vorbemerkungen)
                    if (p.IsImage() && !RtfHoldsPicture(p))
                        PictureLost(p, u"Vorbemerkungen");
                WriteKey(u"Text", RichToRtf(Doc->Vorbemerkungen));
                EndBlock(u"ZusText");
            }
        }
    }

    const bool anyBieter = !Doc->BieterName1.empty() || !Doc->BieterName2.empty() || !Doc->BieterStrasse.empty()
        || !Doc->BieterPLZ.empty() || !Doc->BieterOrt.empty();
    // The bidder block is written for every bid, even with all fields empty, and in other modes
    // only when a bidder field is filled. The source's AN is never copied, so these fields are all
    // that is kept.
    if (Mode == wmAngebot || anyBieter) {
        BeginBlock(u"AN");
        BeginBlock(u"Adresse");
        const std::pair<std::u16string_view, const std::u16string*> fields[] = {
            {u"Name1", &Doc->BieterName1}, {u"Name2", &Doc->BieterName2}, {u"Strasse", &Doc->BieterStrasse},
            {u"PLZ", &Doc->BieterPLZ}, {u"Ort", &Doc->BieterOrt}};
        for (const auto& [key, value] : fields)
            if (!value->empty())
                WriteKey(key, PlainValue(*value));
        EndBlock(u"Adresse");
        EndBlock(u"AN");
    }

    BeginBlock(u"LV");
    WriteLVInfo();
    WriteItems(Doc->Items);
    EndBlock(u"LV");
    EndBlock(u"Vergabe");
}

void TP2Writer::WriteLVInfo()
{
    BeginBlock(u"LVInfo");
    WriteKey(u"Name", PlainValue(Doc->LVName));
    WriteKey(u"Bez", PlainValue(Doc->LVBez));
    if (!Doc->LVDatum.empty())
        WriteKey(u"Datum", Doc->LVDatum);
    // KurzLang is 2 in a bid. Saving keeps the source's value, or 1 when there is none.
    if (Mode == wmAngebot)
        WriteKey(u"KurzLang", u"2");
    else if (SrcLVInfo && SrcLVInfo->Has("KurzLang"))
        WriteKey(u"KurzLang", SrcLVInfo->Val("KurzLang"));
    else
        WriteKey(u"KurzLang", u"1");

    // With a source LVInfo its LVGlied blocks are copied, which is why Run kept Doc.Lens.
    // Otherwise one LVGlied is written per Lens entry: {2, 3, 4} gives Titel with Laenge 2,
    // Untertitel with 3 and Position with 4.
    if (SrcLVInfo) {
        CopyKeys(SrcLVInfo, {"Name", "Bez", "Datum", "KurzLang", "Summe", "USt", "SummeBrutto"});
        for (const auto& child : SrcLVInfo->Children)
            CopyNode(child.get());
    } else {
        const std::size_t n = Lens.size();
        for (std::size_t i = 0; i < n; ++i) {
            BeginBlock(u"LVGlied");
            if (i + 1 == n) {
                WriteKey(u"Typ", u"Position");
            } else {
                WriteKey(u"Typ", u"LVStufe");
                WriteKey(u"Bez", i == 0 ? u"Titel" : u"Untertitel");
            }
            WriteKey(u"Laenge", IntText(Lens[i]));
            EndBlock(u"LVGlied");
        }
    }
    // Sums are computed when there are prices or it is a bid. Otherwise CopySums keeps only the
    // source's VAT rate and its zero sums.
    if (Prices || Mode == wmAngebot) {
        WriteKey(u"Summe", FormatDecComma(Doc->Total(), 2));
        WriteKey(u"USt", FormatDecComma(Doc->UStSatz, 2));
        WriteKey(u"SummeBrutto", FormatDecComma(GrossTotal(*Doc), 2));
    } else {
        CopySums(SrcLVInfo);
    }
    EndBlock(u"LVInfo");
}

void TP2Writer::WriteItems(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    for (const auto& item : Items) {
        // Notes are written only when saving; a bid leaves them out.
        switch (item->Kind) {
        case gkBereich: WriteBereich(*item); break;
        case gkPosition:
            if (Mode == wmAngebot)
                WritePositionBid(*item);
            else
                WritePositionSave(*item);
            break;
        case gkHinweis:
            if (Mode == wmSave)
                WriteHinweis(*item);
            break;
        }
        FText.FlushSome();
    }
}

void TP2Writer::WriteBereich(const TGaebItem& Item)
{
    BeginBlock(u"LVBereich");
    // In a bid the OZ loses its trailing blanks; saving keeps the fixed-width form.
    std::u16string oz = FormatP2000OZ(Item, Lens);
    WriteKey(u"OZ", Mode == wmAngebot ? TrimRightBlanks(std::move(oz)) : oz);
    std::u16string scratch;
    const TP2Node* src = SourceNode(Item);
    // A title that the source holds only in its text block (BezTx) stays
    // there while unchanged; a new title goes to Bez and replaces the block.
    const bool titleInText = src && src->ValBytes("Bez").empty() && !src->ValBytes("BezTx").empty();
    const bool keepTitleText = titleInText && Mode == wmSave && Item.KurztextUnchanged();
    if (!keepTitleText)
        WriteKey(u"Bez", titleInText ? NewKurztext(Item, scratch) : KurztextOut(Item, scratch));
    // When the title text is kept, no Bez is written and BezTx is copied with the other keys. When
    // it is replaced, BezTx is excluded, so the new Bez stands alone.
    if (Mode == wmSave && src) {
        if (titleInText && !keepTitleText)
            CopyKeys(src, {"OZ", "Bez", "BezTx", "Summe"});
        else
            CopyKeys(src, {"OZ", "Bez", "Summe"});
        // Item blocks are excluded here because WriteItems writes them from Item.Children. Summe
        // follows after those items.
        for (const auto& child : src->Children)
            if (!InNames(child->Name, {"LVBereich", "Position", "Hinweis", "ZusText"}))
                CopyNode(child.get());
    }
    WriteItems(Item.Children);
    if (Prices || Mode == wmAngebot)
        WriteKey(u"Summe", FormatDecComma(Item.Total(), 2));
    else
        CopySums(src);
    EndBlock(u"LVBereich");
}

void TP2Writer::WritePositionBid(const TGaebItem& Item)
{
    BeginBlock(u"Position");
    // A bid position holds no texts and no quantity. It has only OZ, unit, need mark, alternative
    // marks and prices.
    WriteKey(u"OZ", FormatP2000OZ(Item, Lens));
    if (!Item.ME.empty())
        WriteKey(u"ME", PlainValue(Item.ME));
    if (!Item.BedarfRaw.empty())
        WriteKey(u"Bedarf", P2Bedarf(Item.BedarfRaw));
    // Alternative marks keep an alternative position out of the bid's totals
    // when the bid is read again.
    if (!Item.AltGruppeNr.empty()) {
        WriteKey(u"ZZGruppeNr", Item.AltGruppeNr);
        if (!Item.AltLfdNr.empty())
            WriteKey(u"ZZLfdNr", Item.AltLfdNr);
    }
    WritePrices(Item);
    EndBlock(u"Position");
}

void TP2Writer::WritePrices(const TGaebItem& Item)
{
    // Example: EP 12.345 gives "12,345" and EP 12.5 gives "12,50".
    if (Item.HasEP)
        WriteKey(u"EP", FormatDecComma(Item.EP, PriceDecimals(Item.EP)));
    double total = 0;
    // GB is written only for a position that is not excluded and whose PosTotal yields a total.
    if (!Item.Excluded && Item.PosTotal(total))
        WriteKey(u"GB", FormatDecComma(total, 2));
}

void TP2Writer::WritePositionSave(const TGaebItem& Item)
{
    BeginBlock(u"Position");
    const TP2Node* src = SourceNode(Item);
    // Each flag records that the source had the key. The document's value goes at the place of
    // that key's first occurrence, and later duplicates are dropped.
    bool hadOZ = false, hadMenge = false, hadME = false, hadBedarf = false, hadGruppe = false, hadLfd = false;
    if (src) {
        for (const auto& [key, value] : src->Keys) {
            if (SameTextAscii(key, "OZ")) {
                if (!hadOZ)
                    WriteKey(u"OZ", FormatP2000OZ(Item, Lens));
                hadOZ = true;
            } else if (SameTextAscii(key, "Menge")) {
                // A source Menge is dropped when the item no longer has a quantity.
                if (!hadMenge && Item.HasMenge)
                    WriteKey(u"Menge", FormatDecComma(Item.Menge, 3));
                hadMenge = true;
            } else if (SameTextAscii(key, "ME")) {
                // ME is written at its source place even when the item's unit is now empty.
                if (!hadME)
                    WriteKey(u"ME", PlainValue(Item.ME));
                hadME = true;
            } else if (SameTextAscii(key, "Bedarf")) {
                if (!hadBedarf && !Item.BedarfRaw.empty())
                    WriteKey(u"Bedarf", P2Bedarf(Item.BedarfRaw));
                hadBedarf = true;
            } else if (SameTextAscii(key, "EP") || SameTextAscii(key, "GB")) {
                // written below from the document's values
            } else {
                // Other keys are copied as they are. The alternative marks are noted so that the
                // document's values are not appended a second time.
                hadGruppe = hadGruppe || SameTextAscii(key, "ZZGruppeNr");
                hadLfd = hadLfd || SameTextAscii(key, "ZZLfdNr");
                CopyKey(*src, key, value);
            }
        }
    }
    // Keys the source lacked are appended in a fixed order.
    if (!hadOZ)
        WriteKey(u"OZ", FormatP2000OZ(Item, Lens));
    if (!hadMenge && Item.HasMenge)
        WriteKey(u"Menge", FormatDecComma(Item.Menge, 3));
    if (!hadME && !Item.ME.empty())
        WriteKey(u"ME", PlainValue(Item.ME));
    if (!hadBedarf && !Item.BedarfRaw.empty())
        WriteKey(u"Bedarf", P2Bedarf(Item.BedarfRaw));
    if (!hadGruppe && !Item.AltGruppeNr.empty())
        WriteKey(u"ZZGruppeNr", Item.AltGruppeNr);
    // ZZLfdNr is written only together with a group number.
    if (!hadLfd && !Item.AltGruppeNr.empty() && !Item.AltLfdNr.empty())
        WriteKey(u"ZZLfdNr", Item.AltLfdNr);

    WritePrices(Item);

    const TP2Node* d = src ? src->Child("Beschreibung") : nullptr;
    std::u16string kScratch;
    // The short text is worked out before the block opens, since whether it is empty decides
    // whether the block is needed.
    const std::u16string_view k = KurztextOut(Item, kScratch);
    // The description block is written when it has something to hold.
    bool described = false;
    const auto describe = [&] {
        if (described)
            return;
        described = true;
        BeginBlock(u"Beschreibung");
        CopyKeys(d, {"Kurztext", "Langtext"});
    };
    // The block opens now when the source had one or there is a short text. Otherwise
    // WriteLangtext opens it through describe only once the long text writes something, so a
    // position without texts gets no Beschreibung.
    if (d || !k.empty())
        describe();
    // The long text comes before the short text within the block.
    WriteLangtext(Item, u"Langtext", describe);
    if (described) {
        if (!k.empty())
            WriteKey(u"Kurztext", k);
        if (d)
            for (const auto& child : d->Children)
                CopyNode(child.get());
        EndBlock(u"Beschreibung");
    }
    // The position's other child blocks follow the description.
    if (src)
        for (const auto& child : src->Children)
            if (!SameTextAscii(child->Name, "Beschreibung"))
                CopyNode(child.get());
    EndBlock(u"Position");
}

void TP2Writer::WriteHinweis(const TGaebItem& Item)
{
    const TP2Node* src = SourceNode(Item);
    // An unchanged note that has a source block is copied whole, keys and child blocks alike.
    if (src && Item.LangtextUnchanged() && Item.KurztextUnchanged()) {
        CopyNode(src);
        return;
    }
    // A source ZusText stays a ZusText. Its other keys are copied, and Text is rewritten; an empty
    // text still gets an empty Text key.
    if (src && SameTextAscii(src->Name, "ZusText")) {
        BeginBlock(u"ZusText");
        CopyKeys(src, {"Text"});
        if (!WriteLangtext(Item, u"Text", [] {}))
            WriteKey(u"Text", {});
        EndBlock(u"ZusText");
        return;
    }
    // Any other note becomes Hinweis with Beschreibung. Langtext is always present, as an empty
    // key when there is no text, and Kurztext only when it is not empty.
    const TP2Node* d = src ? src->Child("Beschreibung") : nullptr;
    BeginBlock(u"Hinweis");
    BeginBlock(u"Beschreibung");
    CopyKeys(d, {"Kurztext", "Langtext"});
    if (!WriteLangtext(Item, u"Langtext", [] {}))
        WriteKey(u"Langtext", {});
    std::u16string scratch;
    if (!Item.Kurztext.empty())
        WriteKey(u"Kurztext", KurztextOut(Item, scratch));
    if (d)
        for (const auto& child : d->Children)
            CopyNode(child.get());
    EndBlock(u"Beschreibung");
    EndBlock(u"Hinweis");
}

std::u16string WriteP2000Text(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp)
{
    // Each call uses a fresh writer, so no state carries over between documents.
    TP2Writer writer;
    return writer.Execute(Doc, Mode, Stamp);
}

TBytes WriteP2000Bytes(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    TP2Writer writer;
    return writer.ExecuteBytes(Doc, Mode, Stamp, Warnings);
}
