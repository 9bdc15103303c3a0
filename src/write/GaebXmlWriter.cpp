#include "write/GaebXmlWriter.h"

#include "model/Clock.h"
#include "model/NumberFormat.h"
#include "model/Version.h"
#include "read/GaebCodepage.h"
#include "read/GaebXmlDom.h"
#include "read/GaebXmlReader.h"
#include "read/P2Node.h"
#include "write/WriteSizeHint.h"
#include "write/XmlComplementPatch.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>

namespace {

const std::u16string_view kDefaultNamespace = u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2";

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The version at the end of a namespace: the group of "/(\d+\.\d+)$".
bool NamespaceVersion(std::u16string_view Ns, std::u16string& Version)
{
    std::size_t slash = Ns.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return false;
    std::u16string_view v = Ns.substr(slash + 1);
    std::size_t dot = v.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 >= v.size())
        return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (i != dot && !IsDigit(v[i]))
            return false;
    Version.assign(v);
    return true;
}

// A namespace names phase and version as ".../DAnn/version"; one that does not
// (3.0 and 3.1 use one namespace for every phase) would claim a version it
// does not declare.
bool IsPhaseNamespace(std::u16string_view Ns)
{
    std::u16string version;
    if (!NamespaceVersion(Ns, version))
        return false;
    std::size_t slash = Ns.size() - version.size() - 1;
    return slash >= 5 && Ns[slash - 5] == u'/' && Ns[slash - 4] == u'D' && Ns[slash - 3] == u'A'
        && IsDigit(Ns[slash - 2]) && IsDigit(Ns[slash - 1]);
}

// Every "DA" followed by two digits becomes "DA" and the phase.
std::u16string SetNamespacePhase(std::u16string_view Ns, std::u16string_view Phase)
{
    std::u16string out;
    out.reserve(Ns.size() + 2);
    std::size_t i = 0;
    while (i < Ns.size()) {
        if (i + 3 < Ns.size() && Ns[i] == u'D' && Ns[i + 1] == u'A' && IsDigit(Ns[i + 2]) && IsDigit(Ns[i + 3])) {
            out += u"DA";
            out += Phase;
            i += 4;
        } else {
            out += Ns[i++];
        }
    }
    return out;
}

// The value cut to the schema's maximum length in characters (a surrogate
// pair counts as one and is never split): a longer value fails validation.
// Blanks the cut leaves at the end go too, as the reader trims them.
std::u16string_view Limit(std::u16string_view Value, std::size_t MaxChars)
{
    std::size_t chars = 0, i = 0;
    while (i < Value.size() && chars < MaxChars) {
        bool pair = Value[i] >= 0xD800 && Value[i] <= 0xDBFF && i + 1 < Value.size() && Value[i + 1] >= 0xDC00
            && Value[i + 1] <= 0xDFFF;
        i += pair ? 2 : 1;
        ++chars;
    }
    if (i == Value.size())
        return Value;
    while (i > 0 && Value[i - 1] <= u' ')
        --i;
    return Value.substr(0, i);
}

std::u16string AttrText(pugi::xml_node Node, const char* Name)
{
    return Trim(Utf8ToU16(Node.attribute(Name).value()));
}

// The rules per exchange phase, taken from the GAEB DA XML schemas (3.2 and
// 3.3 agree on them). Clients' award software validates incoming files, so an
// element the phase has no place for is left out and a required one is added.
// Unit and total prices of a priced LV are kept in every phase.
TXmlPhaseRules RulesFor(std::u16string_view Phase, TGaebWriteMode Mode)
{
    TXmlPhaseRules r;
    if (Phase == u"84" && Mode == wmSave) {
        // An opened bid saved as it is keeps what it holds: the lean bid is
        // the bid export's. The schema's required labels are not added.
        r.PrjCur = false;
        r.LabelsRequired = false;
        r.CtgyTotalsRequired = true;
    } else if (Phase == u"83") {
        r.Ctr = false;
        r.BoQTotals = false;
        r.CtgyTotals = false;
        r.QURequired = true;
    } else if (Phase == u"84") {
        r.PrjCur = false;
        r.Own = false;
        r.AddText = false;
        r.BoQLabels = false;
        r.CtgyLabel = false;
        r.CtgyTotalsRequired = true;
        r.ItemMarks = false;
        r.QU = false;
        r.Texts = false;
    } else if (Phase == u"85") {
        r.Own = false;
        r.QURequired = true;
    } else if (Phase == u"86" || Phase == u"87") {
        r.CtgyTotalsRequired = true;
    }
    return r;
}

std::u16string CutWarning(std::u16string_view Field, std::size_t MaxChars, std::u16string_view Cut,
    std::u16string_view Value)
{
    return std::u16string(Field) + u": GAEB DA XML erlaubt höchstens " + IntText(static_cast<int>(MaxChars)) +
           u" Zeichen; geschrieben wurde \u201E" + std::u16string(Cut) + u"\u201C statt \u201E" +
           std::u16string(Value) + u"\u201C.";
}

// Positions a warning names one by one; the rest are counted.
constexpr std::size_t kListedPositions = 10;
// Units told one by one; the cuts of any further units are counted together.
constexpr std::size_t kListedUnits = 50;

} // namespace

bool TXmlWriter::SourceHolds(std::initializer_list<std::string_view> Path, std::u16string_view Value) const
{
    // A bid is read by the client's software, which validates it: it gets the cut.
    if (Mode != wmSave || !FromXml || !Doc->XmlDoc || Value.empty())
        return false;
    pugi::xml_node_struct* node = RootElement(*Doc->XmlDoc);
    const std::string_view* last = Path.end() - 1;
    for (const std::string_view* name = Path.begin(); name != last; ++name)
        node = FindChild(node, *name);
    return node && ChildText(node, *last) == Value;
}

std::u16string_view TXmlWriter::Fit(std::u16string_view Value, std::size_t MaxChars, std::u16string_view Field,
    bool AsInSource)
{
    // A value the source file held so is given back whole: the save makes
    // the file no less valid than it was, and loses nothing.
    if (AsInSource)
        return Value;
    const std::u16string_view cut = Limit(Value, MaxChars);
    if (Warnings && cut.size() < Value.size())
        Warnings->push_back(CutWarning(Field, MaxChars, cut, Value));
    return cut;
}

std::u16string_view TXmlWriter::FitUnit(const TGaebItem& Item)
{
    if (Mode == wmSave && FromXml && Item.XmlSource && ChildText(Item.XmlSource, "QU") == Item.ME)
        return Item.ME;
    const std::u16string_view cut = Limit(Item.ME, kUnitChars);
    if (Warnings && cut.size() < Item.ME.size()) {
        // One unit such as "Psch." stands in many positions: one warning each unit.
        auto it = std::find_if(FUnitCuts.begin(), FUnitCuts.end(), [&](const auto& u) { return u.first == Item.ME; });
        if (it != FUnitCuts.end())
            it->second.push_back(Item.OZ);
        else if (FUnitCuts.size() < kListedUnits)
            FUnitCuts.push_back({Item.ME, {Item.OZ}});
        else
            ++FMoreUnitCuts;
    }
    return cut;
}

void TXmlWriter::WarnUnitCuts()
{
    for (const auto& [unit, ozs] : FUnitCuts) {
        std::u16string field = ozs.size() == 1 ? u"Einheit der Position " : u"Einheit der Positionen ";
        for (std::size_t i = 0; i < ozs.size() && i < kListedPositions; ++i)
            field += (i > 0 ? u", " : u"") + ozs[i];
        if (ozs.size() > kListedPositions)
            field += u" und " + IntText(static_cast<int>(ozs.size() - kListedPositions)) + u" weiteren";
        Warnings->push_back(CutWarning(field, kUnitChars, Limit(unit, kUnitChars), unit));
    }
    if (FMoreUnitCuts > 0)
        Warnings->push_back(u"Einheiten von " + IntText(static_cast<int>(FMoreUnitCuts)) +
                            u" weiteren Positionen: GAEB DA XML erlaubt höchstens 4 Zeichen; sie wurden gekürzt.");
    FUnitCuts.clear();
    FMoreUnitCuts = 0;
}

std::u16string TXmlWriter::Execute(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
    std::vector<std::u16string>* AWarnings)
{
    Warnings = AWarnings;
    FText.Keep(EstimateWrittenSize(ADoc));
    Run(ADoc, AMode, AStamp);
    return std::move(SB);
}

TBytes TXmlWriter::ExecuteUtf8(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
    std::vector<std::u16string>* AWarnings)
{
    Warnings = AWarnings;
    Out.clear();
    Out.reserve(EstimateWrittenSize(ADoc));
    FText.Encode([this](std::u16string_view Piece) { AppendU16AsUtf8(Out, Piece); });
    Run(ADoc, AMode, AStamp);
    FText.Flush();
    FText.Keep(0);
    return std::move(Out);
}

void TXmlWriter::EmitRaw(const TGaebItem& Item, std::u16string (*Text)(const TGaebItem&),
    void (*AppendUtf8)(std::string&, const TGaebItem&))
{
    if (!FText.Encoding()) {
        SB += Text(Item);
        return;
    }
    FText.Flush();
    AppendUtf8(Out, Item);
}

void TXmlWriter::EmitEscaped(std::u16string_view Text)
{
    if (!FText.Encoding()) {
        AppendXmlEscaped(SB, Text);
        return;
    }
    // A value may be as long as the file: it is escaped and encoded in pieces,
    // each ending where a character ends.
    while (!Text.empty()) {
        std::size_t n = std::min(Text.size(), TWriterText::kPiece);
        if (n < Text.size() && Text[n - 1] >= 0xD800 && Text[n - 1] <= 0xDBFF)
            --n;
        AppendXmlEscaped(SB, Text.substr(0, n));
        Text.remove_prefix(n);
        FText.FlushSome();
    }
}

void TXmlWriter::Run(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp)
{
    Doc = &ADoc;
    Mode = AMode;
    Stamp = AStamp;
    Prices = ADoc.HasPrices();
    FromXml = ADoc.FileFormat == gfXml;
    NextId = 0;
    Currency = ADoc.Waehrung.empty() ? u"EUR" : ADoc.Waehrung;
    Phase = AMode == wmAngebot ? u"84" : (ADoc.DP.empty() ? u"83" : ADoc.DP);
    std::u16string ns = IsPhaseNamespace(ADoc.XmlNamespace) ? ADoc.XmlNamespace : std::u16string(kDefaultNamespace);
    Namespace = SetNamespacePhase(ns, Phase);
    if (!NamespaceVersion(Namespace, Version))
        Version = u"3.2";
    Rules = RulesFor(Phase, AMode);
    Lens = BreakdownFor(ADoc);

    Emit(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    Emit(u"<GAEB xmlns=\"");
    EmitEscaped(Namespace);
    Emit(u"\">");
    FUnitCuts.clear();
    FMoreUnitCuts = 0;
    WriteHeader();
    WriteAward();
    Emit(u"</GAEB>\r\n");
    if (Warnings)
        WarnUnitCuts();
}

void TXmlWriter::EmitElem(std::u16string_view Name, std::u16string_view Value)
{
    SB += u'<';
    SB += Name;
    SB += u'>';
    EmitEscaped(Value);
    SB += u"</";
    SB += Name;
    SB += u'>';
}

std::u16string TXmlWriter::NewId(char16_t Prefix)
{
    ++NextId;
    return Prefix + IntText(NextId);
}

bool TXmlWriter::HasOutlineText(const TGaebItem& Item) const
{
    return (FromXml && Item.KurztextUnchanged() && HasXmlKurztextRaw(Item)) || !Item.Kurztext.empty();
}

bool TXmlWriter::EmitPatchedDescription(const TGaebItem& Item)
{
    if (!FromXml || Item.LangtextEdited || !Item.ComplementsEdited || !HasXmlLangtextRaw(Item))
        return false;
    const std::u16string detail = XmlLangtextRawWithComplements(Item);
    if (detail.empty())
        return false;
    Emit(u"<Description><CompleteText>");
    Emit(detail);
    EmitOutlineText(Item);
    Emit(u"</CompleteText></Description>");
    return true;
}

void TXmlWriter::EmitBidderEntries(const TGaebItem& Item)
{
    bool any = false;
    Item.Langtext.ForEachPara([&](const TRichPara& p) {
        for (const TRun& r : p.Runs) {
            if (!r.Compl || r.Compl->Kind != ckBidder)
                continue;
            if (!any)
                Emit(u"<Description><CompleteText><DetailTxt>");
            any = true;
            AppendBidComplementMarkup(SB, *r.Compl);
        }
    });
    if (any)
        Emit(u"</DetailTxt></CompleteText></Description>");
}

void TXmlWriter::EmitDescription(const TGaebItem& Item, bool Required)
{
    if (EmitPatchedDescription(Item))
        return;
    if (FromXml && Item.LangtextUnchanged() && HasXmlLangtextRaw(Item)) {
        Emit(u"<Description><CompleteText>");
        EmitRaw(Item, XmlLangtextRaw, AppendXmlLangtextRawUtf8);
    } else {
        // Paragraph by paragraph: a text not read yet is never held whole.
        bool any = false;
        Item.Langtext.ForEachPara([&](const TRichPara& p) {
            if (!any)
                Emit(u"<Description><CompleteText><DetailTxt><Text>");
            any = true;
            AppendParaMarkup(SB, p);
            FText.FlushSome();
        });
        if (any) {
            Emit(u"</Text></DetailTxt>");
        } else {
            if (!Required && !HasOutlineText(Item))
                return;
            // Required beside a short text; an empty one reads as no long text.
            Emit(u"<Description><CompleteText><DetailTxt></DetailTxt>");
        }
    }
    EmitOutlineText(Item);
    Emit(u"</CompleteText></Description>");
}

void TXmlWriter::EmitOutlineText(const TGaebItem& Item)
{
    if (FromXml && Item.KurztextUnchanged() && HasXmlKurztextRaw(Item)) {
        EmitRaw(Item, XmlKurztextRaw, AppendXmlKurztextRawUtf8);
    } else if (!Item.Kurztext.empty()) {
        Emit(u"<OutlineText><OutlTxt><TextOutlTxt><p><span>");
        EmitEscaped(Item.Kurztext);
        Emit(u"</span></p></TextOutlTxt></OutlTxt></OutlineText>");
    }
}

void TXmlWriter::WriteHeader()
{
    Emit(u"<GAEBInfo>");
    EmitElem(u"Version", Version);
    // Each schema version accepts only its own version date.
    EmitElem(u"VersDate", Version == u"3.3" ? u"2021-05" : u"2013-10");
    EmitElem(u"Date", TodayIso(Stamp));
    EmitElem(u"Time", NowHms(Stamp));
    EmitElem(u"ProgSystem", u"Brisolt Editor");
    EmitElem(u"ProgName", ProgramNameAndVersion());
    Emit(u"</GAEBInfo>");

    Emit(u"<PrjInfo>");
    // A project without a name goes under its description, which LblPrj keeps whole.
    EmitElem(u"NamePrj", Doc->PrjName.empty() ? Limit(Doc->PrjBez, 60)
                                               : Fit(Doc->PrjName, 60, u"Projektname",
                                                     SourceHolds({"PrjInfo", "NamePrj"}, Doc->PrjName)));
    if (!Doc->PrjBez.empty())
        EmitElem(u"LblPrj", Fit(Doc->PrjBez, 100, u"Projektbezeichnung", SourceHolds({"PrjInfo", "LblPrj"}, Doc->PrjBez)));
    if (Rules.PrjCur) {
        EmitElem(u"Cur", Currency);
        if (SameTextAscii(Currency, u"EUR"))
            EmitElem(u"CurLbl", u"Euro");
    }
    Emit(u"</PrjInfo>");
}

void TXmlWriter::WriteAward()
{
    Emit(u"<Award>");
    EmitElem(u"DP", Phase);
    Emit(u"<AwardInfo>");
    EmitElem(u"Cur", Currency);
    if (SameTextAscii(Currency, u"EUR"))
        EmitElem(u"CurLbl", u"Euro");
    Emit(u"</AwardInfo>");

    if (Rules.Own) {
        if (FromXml && !Doc->XmlOwnRaw.empty()) {
            Emit(Doc->XmlOwnRaw);
        } else if (!Doc->AGAdresse.empty() || !Doc->VergNr.empty()) {
            Emit(u"<OWN>");
            if (!Doc->AGAdresse.empty()) {
                Emit(u"<Address>");
                for (std::size_t i = 0; i < Doc->AGAdresse.size() && i < 4; ++i)
                    EmitElem(u"Name" + IntText(static_cast<int>(i) + 1),
                        Fit(Doc->AGAdresse[i], 40, u"Adresse des Auftraggebers, Zeile " + IntText(static_cast<int>(i) + 1)));
                // Street, postcode and town are required. The address lines
                // carry them already; a fifth and sixth line go there, so that
                // the reader gives back all six lines.
                const auto& lines = Doc->AGAdresse;
                EmitElem(u"Street", lines.size() > 4 ? Fit(lines[4], 40, u"Adresse des Auftraggebers, Zeile 5") : u"");
                EmitElem(u"PCode", u"");
                EmitElem(u"City", lines.size() > 5 ? Fit(lines[5], 40, u"Adresse des Auftraggebers, Zeile 6") : u"");
                Emit(u"</Address>");
            }
            if (!Doc->VergNr.empty())
                EmitElem(u"AwardNo", Fit(Doc->VergNr, 60, u"Vergabenummer"));
            Emit(u"</OWN>");
        }
    }

    const bool bieter = !Doc->BieterName1.empty() || !Doc->BieterStrasse.empty() || !Doc->BieterOrt.empty();
    if (Rules.Ctr && (Mode == wmAngebot || bieter)) {
        // Name1, Street, PCode and City are required in an address.
        Emit(u"<CTR><Address>");
        EmitElem(u"Name1", Fit(Doc->BieterName1, 40, u"Bieter, Name 1"));
        if (!Doc->BieterName2.empty())
            EmitElem(u"Name2", Fit(Doc->BieterName2, 40, u"Bieter, Name 2"));
        EmitElem(u"Street", Fit(Doc->BieterStrasse, 40, u"Bieter, Straße"));
        EmitElem(u"PCode", Fit(Doc->BieterPLZ, 20, u"Bieter, PLZ"));
        EmitElem(u"City", Fit(Doc->BieterOrt, 40, u"Bieter, Ort"));
        Emit(u"</Address></CTR>");
    }

    if (Mode == wmSave && Rules.AddText) {
        if (FromXml) {
            Emit(Doc->XmlAddTextRaw);
        } else if (!Doc->Vorbemerkungen.empty()) {
            // DetailAddText holds the paragraphs directly.
            Emit(u"<AddText><DetailAddText>");
            AppendRichMarkup(SB, Doc->Vorbemerkungen);
            Emit(u"</DetailAddText></AddText>");
        }
    }

    Emit(u"<BoQ ID=\"");
    Emit(NewId(u'B'));
    Emit(u"\">");
    WriteBoQInfo();
    Emit(u"<BoQBody>");
    WriteList(Doc->Items);
    Emit(u"</BoQBody></BoQ></Award>");
}

void TXmlWriter::WriteBoQInfo()
{
    Emit(u"<BoQInfo>");
    EmitElem(u"Name", Fit(Doc->LVName, 20, u"Name des LV", SourceHolds({"Award", "BoQ", "BoQInfo", "Name"}, Doc->LVName)));
    if (Rules.BoQLabels) {
        if (Rules.LabelsRequired || !Doc->LVBez.empty())
            EmitElem(u"LblBoQ", Fit(Doc->LVBez, 60, u"Bezeichnung des LV",
                                    SourceHolds({"Award", "BoQ", "BoQInfo", "LblBoQ"}, Doc->LVBez)));
        if (Rules.LabelsRequired || !Doc->LVDatum.empty())
            EmitElem(u"Date", XmlDate(Doc->LVDatum, Stamp));
        if (Rules.LabelsRequired)
            EmitElem(u"OutlCompl", u"AllTxt");
    }
    const std::vector<int>& lens = Lens;
    for (std::size_t i = 0; i < lens.size(); ++i) {
        Emit(u"<BoQBkdn>");
        EmitElem(u"Type", i + 1 == lens.size() ? u"Item" : u"BoQLevel");
        EmitElem(u"Length", IntText(lens[i]));
        EmitElem(u"Num", u"Yes");
        Emit(u"</BoQBkdn>");
    }
    if (Rules.BoQTotals && (Prices || Mode == wmAngebot))
        WriteTotals(Doc->Total());
    Emit(u"</BoQInfo>");
}

void TXmlWriter::WriteTotals(double Value)
{
    Emit(u"<Totals><Total>");
    Emit(FormatDecPoint(Value, 2));
    Emit(u"</Total></Totals>");
}

void TXmlWriter::WriteList(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    bool anyRange = false, anyPos = false;
    for (const auto& item : Items) {
        anyRange = anyRange || item->Kind == gkBereich;
        anyPos = anyPos || item->Kind == gkPosition;
    }
    // A body holds either ranges and remarks or one Itemlist. Remarks between
    // ranges (GAEB 2000 LVs have them) stand in the body itself; only a body
    // that mixes ranges and positions needs an Itemlist beside ranges.
    if (anyRange && !anyPos) {
        for (const auto& item : Items) {
            if (item->Kind == gkBereich)
                WriteCtgy(*item);
            else if (Mode == wmSave)
                WriteRemark(*item);
        }
        return;
    }
    std::size_t i = 0;
    while (i < Items.size()) {
        if (Items[i]->Kind == gkBereich) {
            WriteCtgy(*Items[i]);
            ++i;
            continue;
        }
        std::size_t end = i;
        bool anyPosition = false;
        while (end < Items.size() && Items[end]->Kind != gkBereich) {
            anyPosition = anyPosition || Items[end]->Kind == gkPosition;
            ++end;
        }
        // A bid leaves remarks out; a run of remarks alone gives no Itemlist,
        // which beside ranges the schema would not accept.
        if (Mode == wmSave || anyPosition) {
            Emit(u"<Itemlist>");
            for (; i < end; ++i) {
                if (Items[i]->Kind == gkPosition)
                    WriteItem(*Items[i]);
                else if (Mode == wmSave)
                    WriteRemark(*Items[i]);
            }
            Emit(u"</Itemlist>");
        }
        i = end;
    }
}

void TXmlWriter::WriteCtgy(const TGaebItem& Item)
{
    Emit(u"<BoQCtgy ID=\"");
    Emit(NewId(u'C'));
    Emit(u"\" RNoPart=\"");
    EmitEscaped(LastOZPart(Item.OZ));
    Emit(u"\">");
    if (Rules.CtgyLabel) {
        if (FromXml && Item.KurztextUnchanged() && HasXmlKurztextRaw(Item)) {
            EmitRaw(Item, XmlKurztextRaw, AppendXmlKurztextRawUtf8);
        } else if (Rules.LabelsRequired || !Item.Kurztext.empty()) {
            Emit(u"<LblTx><p><span>");
            EmitEscaped(Item.Kurztext);
            Emit(u"</span></p></LblTx>");
        }
    }
    Emit(u"<BoQBody>");
    WriteList(Item.Children);
    Emit(u"</BoQBody>");
    if (Rules.CtgyTotals && (Prices || Mode == wmAngebot || Rules.CtgyTotalsRequired))
        WriteTotals(Item.Total());
    Emit(u"</BoQCtgy>");
}

void TXmlWriter::WriteItem(const TGaebItem& Item)
{
    // The reader appends RNoIndex to the number; an item read from XML
    // takes it from its element, any other from the breakdown.
    TRNo rno = SplitRNo(Item, Lens);
    if (Item.XmlSource) {
        std::u16string index = AttrText(pugi::xml_node(Item.XmlSource), "RNoIndex");
        std::vector<std::u16string_view> parts = SplitOZ(Item.OZ);
        if (!parts.empty() && index.size() == 1 && parts.back().size() > 1 && parts.back().back() == index[0])
            rno = {LastOZPart(parts.back().substr(0, parts.back().size() - 1)), index};
        else if (!parts.empty() && index.empty())
            rno = {LastOZPart(parts.back()), u""};
    }
    Emit(u"<Item ID=\"");
    Emit(NewId(u'I'));
    Emit(u"\" RNoPart=\"");
    EmitEscaped(rno.Part);
    if (!rno.Index.empty()) {
        Emit(u"\" RNoIndex=\"");
        EmitEscaped(rno.Index);
    }
    Emit(u"\">");

    if (Rules.ItemMarks) {
        // Alternative marks come first; without them an alternative position
        // would count in every total after reading.
        if (!TrimView(Item.AltGruppeNr).empty()) {
            std::u16string serial = Trim(Item.AltLfdNr);
            EmitElem(u"ALNGroupNo", Trim(Item.AltGruppeNr));
            EmitElem(u"ALNSerNo", serial.empty() ? u"0" : serial);
        }
        std::u16string provis;
        if (SameTextAscii(Item.BedarfRaw, u"WithTotal"))
            provis = u"WithTotal";
        else if (SameTextAscii(Item.BedarfRaw, u"WithoutTotal"))
            provis = u"WithoutTotal";
        else if (FromXml)
            provis = Item.BedarfRaw;
        else if (!Item.BedarfRaw.empty())
            provis = SameTextAscii(Item.BedarfRaw, u"M") ? u"WithTotal" : u"WithoutTotal";
        if (!provis.empty())
            EmitElem(u"Provis", provis);
    }
    // Where the phase has no place for provision and alternative marks (the
    // bid), an excluded position goes without its quantity: with quantity and
    // unit price it would count in every total of the file read back.
    if (Item.HasMenge && (Rules.ItemMarks || !Item.Excluded))
        EmitElem(u"Qty", FormatDecPoint(Item.Menge, 3));
    if (Rules.QU && (!Item.ME.empty() || Rules.QURequired))
        EmitElem(u"QU", FitUnit(Item));

    // Prices stand before the description in every schema that has them.
    if (Item.HasEP)
        EmitElem(u"UP", FormatDecPoint(Item.EP, PriceDecimals(Item.EP)));
    // In a save, a total price the file gave stands while quantity and unit
    // price are as read (editing either drops it): it may hold a discount. An
    // excluded position keeps it only where its mark is written too. A bid
    // gives the totals it sums.
    double total = 0;
    if (Mode == wmSave && Item.HasGP && (!Item.Excluded || Rules.ItemMarks))
        EmitElem(u"IT", FormatDecPoint(Item.GP, 2));
    else if (!Item.Excluded && Item.PosTotal(total))
        EmitElem(u"IT", FormatDecPoint(total, 2));

    if (Mode == wmSave && Rules.Texts)
        EmitDescription(Item, false);
    else if (!Rules.Texts)
        EmitBidderEntries(Item);
    Emit(u"</Item>");
    FText.FlushSome();
}

void TXmlWriter::WriteRemark(const TGaebItem& Item)
{
    Emit(u"<Remark ID=\"");
    Emit(NewId(u'R'));
    Emit(u"\">");
    if (Rules.Texts)
        EmitDescription(Item, true);
    Emit(u"</Remark>");
    FText.FlushSome();
}

std::u16string WriteXmlText(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    TXmlWriter writer;
    return writer.Execute(Doc, Mode, Stamp, Warnings);
}

TBytes WriteXmlBytes(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    TXmlWriter writer;
    return writer.ExecuteUtf8(Doc, Mode, Stamp, Warnings);
}
