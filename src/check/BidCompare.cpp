#include "check/BidCompare.h"

#include "model/NumberFormat.h"

#include <cmath>
#include <unordered_map>

namespace {

// A bid's long text made of text complements alone is the bidder's entries,
// which is how a DA 84 carries them, not a text of its own.
bool OnlyComplements(const TLangtext& Text)
{
    for (const TRichPara& p : Text)
        for (const TRun& r : p.Runs)
            if (!r.Compl)
                return false;
    return true;
}

// Ranges and positions in LV order, with their depth.
void Flatten(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<const TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkHinweis)
            continue;
        Out.push_back(item.get());
        Flatten(item->Children, Out);
    }
}

std::u16string Quoted(std::u16string_view S)
{
    return u"\u201E" + std::u16string(S) + u"\u201C";
}

std::u16string KindName(const TGaebItem& I)
{
    return I.Kind == gkBereich ? u"Bereich" : u"Position";
}

void Add(TFindings& Out, TSeverity S, const std::u16string& OZ, std::u16string Text)
{
    Out.push_back({S, TCheckArea::Ausschreibung, Trim(OZ), 0, std::move(Text)});
}

std::u16string Amount(bool Has, double V)
{
    return Has ? FormatShort(V, 3) : std::u16string(u"keine");
}

void ComparePair(const TGaebItem& B, const TGaebItem& T, TFindings& Out)
{
    const std::u16string& oz = B.OZ;
    if (B.Kind != T.Kind) {
        Add(Out, TSeverity::Fehler, oz, u"Im Angebot ein " + KindName(B) + u", in der Ausschreibung ein " + KindName(T) + u".");
        return;
    }
    // A bid carries only what its phase and format hold (a GAEB 2000 bid no
    // quantity, a DA XML bid no unit and no provisional mark); what it
    // carries must be the tender's.
    if (B.Kind == gkPosition) {
        // Quantities are written with three decimals.
        if (B.HasMenge && (!T.HasMenge || std::fabs(B.Menge - T.Menge) >= 0.0005))
            Add(Out, TSeverity::Fehler, oz,
                u"Die Menge weicht ab: im Angebot " + Amount(B.HasMenge, B.Menge) + u", in der Ausschreibung " +
                    Amount(T.HasMenge, T.Menge) + u".");
        if (!TrimView(B.ME).empty() && TrimView(B.ME) != TrimView(T.ME))
            Add(Out, TSeverity::Fehler, oz,
                u"Die Einheit weicht ab: im Angebot " + Quoted(TrimView(B.ME)) + u", in der Ausschreibung " +
                    Quoted(TrimView(T.ME)) + u".");
        if (!TrimView(B.BedarfRaw).empty() && B.Bedarf != T.Bedarf)
            Add(Out, TSeverity::Fehler, oz,
                u"Die Bedarfsangabe weicht ab: im Angebot " + Quoted(B.Bedarf.empty() ? u"keine" : B.Bedarf) +
                    u", in der Ausschreibung " + Quoted(T.Bedarf.empty() ? u"keine" : T.Bedarf) + u".");
    }
    // A bid need not carry texts; where it does, they are the tender's.
    if (!B.Kurztext.empty() && Trim(B.Kurztext) != Trim(T.Kurztext))
        Add(Out, TSeverity::Fehler, oz, u"Der Kurztext weicht von der Ausschreibung ab.");
    if (B.Kind == gkPosition && !B.Langtext.empty() && !OnlyComplements(B.Langtext)
        && ParasToPlain(B.Langtext) != ParasToPlain(T.Langtext))
        Add(Out, TSeverity::Fehler, oz, u"Der Langtext weicht von der Ausschreibung ab.");
}

} // namespace

void CompareWithTender(const TGaebDoc& Bid, const TGaebDoc& Tender, TFindings& Out)
{
    std::vector<const TGaebItem*> bid, tender;
    Flatten(Bid.Items, bid);
    Flatten(Tender.Items, tender);

    // The first of each OZ; duplicates are a content finding of their own.
    std::unordered_map<std::u16string, std::size_t> inTender, inBid;
    for (std::size_t i = 0; i < tender.size(); ++i)
        inTender.try_emplace(Trim(tender[i]->OZ), i);
    for (std::size_t i = 0; i < bid.size(); ++i)
        inBid.try_emplace(Trim(bid[i]->OZ), i);

    for (const TGaebItem* b : bid)
        if (!inTender.contains(Trim(b->OZ)))
            Add(Out, TSeverity::Fehler, b->OZ, u"Im Angebot, aber nicht in der Ausschreibung (" + KindName(*b) + u").");
    for (const TGaebItem* t : tender)
        if (!inBid.contains(Trim(t->OZ)))
            Add(Out, TSeverity::Fehler, t->OZ, u"Fehlt im Angebot (" + KindName(*t) + u" der Ausschreibung).");

    // The order of what both have: the first bid item whose tender index does
    // not follow its predecessor's.
    long last = -1;
    bool orderTold = false;
    for (const TGaebItem* b : bid) {
        const auto it = inTender.find(Trim(b->OZ));
        if (it == inTender.end())
            continue;
        const long at = static_cast<long>(it->second);
        if (at < last && !orderTold) {
            Add(Out, TSeverity::Fehler, b->OZ, u"Die Reihenfolge weicht von der Ausschreibung ab: dort steht dieser Eintrag weiter vorn.");
            orderTold = true;
        }
        last = std::max(last, at);
        ComparePair(*b, *tender[it->second], Out);
    }
}
