#pragma once

// The bidder's entries of an LV: the text complements of kind bidder in the
// long texts of its positions and remarks, in the order of the LV, as the
// entry list of the editor and the bid command show them.

#include "model/GaebModel.h"

#include <string>
#include <vector>

struct TBidderEntry {
    TGaebItem* Item = nullptr; // the position or remark whose long text holds it
    TComplementAt At;          // where it stands in that text
    std::u16string Caption;    // its caption, else the end of the text before it
    std::u16string Value;      // what the bidder entered; empty while open
    bool Open = true;          // still to be filled (TTextComplement::IsOpen)
    int Nr = 0;                // 1-based among the bidder entries of that text
    // The key a template and the bid form name the text by: the position's OZ,
    // "Hinweis 3" for the third remark of the LV (remarks have no OZ).
    std::u16string Key;
};

// The entries of one long text. A text not read yet is walked without being
// kept. Key is left empty for a remark, whose number only the whole LV knows.
std::vector<TBidderEntry> BidderEntriesOf(TGaebItem& Item);
// Every entry of the LV, depth first in the order of the items. The entries
// point into Doc like PricePositions: whoever holds Doc mutable may fill them.
std::vector<TBidderEntry> CollectBidderEntries(const TGaebDoc& Doc);
// The text a key names, for messages: "Position 01.0010", "Hinweis 3".
std::u16string EntryOwnerName(std::u16string_view Key);
// A bid in GAEB 2000 or GAEB 90 carries no texts, so none of the entries the
// bidder filled: the warning that says so, empty when none is filled.
std::u16string EntriesLostInTextlessBid(const std::vector<TBidderEntry>& Entries);
// What a template's row of the entry says in its text column:
// "Bieterangabe: Typ:".
std::u16string EntryRowText(const TBidderEntry& Entry);
// The name of the bid form's text field for entry Nr of the text named Key:
// "Angabe_01_0010_2", "Angabe_Hinweis_3_1" (a PDF reads the points of a name as levels).
std::u16string BidderEntryFieldName(std::u16string_view Key, int Nr);
// "1 Bieterangabe im Text ist noch offen:" with key (else OZ) and caption of each open
// entry, up to Listed lines and a count of the rest; empty when none is open.
std::u16string OpenEntriesReport(const std::vector<TBidderEntry>& Entries, std::size_t Listed);
