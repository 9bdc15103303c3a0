/*
 * Collects the bidder entries of an LV and builds the names, warnings and reports shown for them.
 * AddEntries walks the items depth first and numbers the remarks as it meets them, so each remark
 * gets its key "Hinweis n". AddEntriesOf scans one long text run by run, streamed through
 * ForEachPara, and records each bidder complement with its place, caption, state and value. The
 * entries hold raw pointers to the items, so they stay usable only while those items live; the
 * other functions only read a finished list.
 */
#include "model/BidderEntries.h"

#include "model/NumberFormat.h"

namespace {

// A remark has no OZ: its entries are named by its number among the LV's remarks.
constexpr std::u16string_view kRemarkKey = u"Hinweis ";
// Captions in the list are cut to this many characters.
constexpr std::size_t kCaptionChars = 60;

// The text is trimmed first. Only a text over 60 characters is cut, and the cut piece is trimmed
// again, so it may end up shorter. Example: a 75-character text with KeepEnd gives the ellipsis
// followed by the last 60 characters.
std::u16string Shortened(std::u16string_view S, bool KeepEnd)
{
    std::u16string t = Trim(S);
    if (t.size() <= kCaptionChars)
        return t;
    if (KeepEnd)
        return u"\u2026" + Trim(std::u16string_view(t).substr(t.size() - kCaptionChars));
    return Trim(std::u16string_view(t).substr(0, kCaptionChars)) + u"\u2026";
}

void AddEntriesOf(TGaebItem& Item, const std::u16string& Key, std::vector<TBidderEntry>& Out)
{
    // para advances once per paragraph delivered, so At indexes the same paragraphs a built text
    // would hold; nr counts bidder entries of this text only, starting at 1.
    std::size_t para = 0;
    int nr = 0;
    Item.Langtext.ForEachPara([&](const TRichPara& p) {
        // Reset for each paragraph, so an entry without a caption is named by the text before it
        // in its own paragraph only.
        std::u16string before;
        for (std::size_t r = 0; r < p.Runs.size(); ++r) {
            const TRun& run = p.Runs[r];
            if (run.Compl && run.Compl->Kind == ckBidder) {
                const TTextComplement& c = *run.Compl;
                TBidderEntry e;
                e.Item = &Item;
                e.At = {para, r};
                e.Caption = c.Caption.empty() ? Shortened(before, true) : Shortened(ParasToPlain(c.Caption), false);
                e.Open = c.IsOpen();
                e.Value = e.Open ? std::u16string() : c.Value();
                e.Nr = ++nr;
                e.Key = Key;
                Out.push_back(std::move(e));
            }
            // Added after the entry is handled, so a later entry's fallback caption includes the
            // display text of earlier complements in the paragraph.
            before += run.Text;
        }
        ++para;
    });
}

// Remarks is passed by reference through the whole recursion, so numbering runs on across nested
// ranges; an item's own entries come before its children's.
void AddEntries(const std::vector<std::unique_ptr<TGaebItem>>& Items, int& Remarks, std::vector<TBidderEntry>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            AddEntriesOf(*item, Trim(item->OZ), Out);
        else if (item->Kind == gkHinweis)
            AddEntriesOf(*item, std::u16string(kRemarkKey) + IntText(++Remarks), Out);
        AddEntries(item->Children, Remarks, Out);
    }
}

} // namespace

std::vector<TBidderEntry> BidderEntriesOf(TGaebItem& Item)
{
    std::vector<TBidderEntry> out;
    if (Item.Kind != gkBereich)
        AddEntriesOf(Item, Item.Kind == gkPosition ? Trim(Item.OZ) : std::u16string(), out);
    return out;
}

std::vector<TBidderEntry> CollectBidderEntries(const TGaebDoc& Doc)
{
    std::vector<TBidderEntry> out;
    int remarks = 0;
    AddEntries(Doc.Items, remarks, out);
    return out;
}

std::u16string EntryOwnerName(std::u16string_view Key)
{
    return Key.starts_with(kRemarkKey) ? std::u16string(Key) : u"Position " + std::u16string(Key);
}

std::u16string EntriesLostInTextlessBid(const std::vector<TBidderEntry>& Entries)
{
    long long filled = 0;
    for (const TBidderEntry& e : Entries)
        filled += e.Open ? 0 : 1;
    if (filled == 0)
        return {};
    return u"Ein Angebot im Format GAEB 2000 oder GAEB 90 trägt keine Texte: " +
           (filled == 1 ? std::u16string(u"die ausgefüllte Bieterangabe im Text erreicht")
                        : u"die " + IntText(filled) + u" ausgefüllten Bieterangaben im Text erreichen") +
           u" den Auftraggeber damit nicht. Das Angebot als GAEB DA XML (X84) trägt sie.";
}

std::u16string EntryRowText(const TBidderEntry& Entry)
{
    return Entry.Caption.empty() ? std::u16string(u"Bieterangabe") : u"Bieterangabe: " + Entry.Caption;
}

std::u16string BidderEntryFieldName(std::u16string_view Key, int Nr)
{
    std::u16string name = u"Angabe_";
    // Example: key " 01.0010 " with Nr 2 gives "Angabe_01_0010_2".
    for (char16_t c : Trim(Key))
        name += (c == u'.' || c == u' ') ? u'_' : c;
    return name + u"_" + IntText(Nr);
}

std::u16string OpenEntriesReport(const std::vector<TBidderEntry>& Entries, std::size_t Listed)
{
    std::vector<const TBidderEntry*> open;
    for (const TBidderEntry& e : Entries)
        if (e.Open)
            open.push_back(&e);
    if (open.empty())
        return {};
    std::u16string text = u"1 Bieterangabe im Text ist noch offen:";
    if (open.size() != 1) {
        text = IntText(static_cast<long long>(open.size())) + u" Bieterangaben im Text sind noch offen:";
    }
    // Each line shows the key, else the item's OZ, else "(Hinweis)". Example: 5 open entries with
    // Listed 3 give three lines and "… und 2 weitere".
    for (std::size_t i = 0; i < open.size() && i < Listed; ++i) {
        const TBidderEntry& e = *open[i];
        text += u"\n  " + (!e.Key.empty() ? e.Key : e.Item->OZ.empty() ? std::u16string(u"(Hinweis)") : e.Item->OZ);
        if (!e.Caption.empty())
            text += u"  " + e.Caption;
    }
    if (open.size() > Listed) {
        text += u"\n  \u2026 und " + IntText(static_cast<long long>(open.size() - Listed)) + u" weitere";
    }
    return text;
}
