#pragma once

// Checks a GAEB file or a bid before it is handed in: what a tender platform
// or the client's award program would refuse or misread. One checker for the
// command-line tool ("brisolt pruefen") and the editor ("Angebot prüfen", and
// before every bid export).
//
// The checks, each a list of findings (check/CheckFinding.h):
// - schema: a GAEB DA XML file against the official XSD of its version and
//   phase (check/XsdCheck.h), when the user names the schema folder;
// - format: the digits and decimals GAEB holds for quantities, unit prices
//   and totals, the OZ parts against the OZ mask, the lengths GAEB gives unit
//   and address lines (and the GAEB 2000 short text), characters the target
//   format cannot carry;
// - content: positions without a unit price, zero or negative prices,
//   duplicate OZ, totals of the file that differ from quantity x unit price or
//   from the sum of a range, alternative groups priced only in an alternative,
//   provisional positions, what the reader had to mend;
// - phase: a DA 84 names the bidder and carries prices, a DA 83 carries none;
// - a bid held against its tender (check/BidCompare.h).

#include "check/CheckFinding.h"
#include "model/Clock.h"
#include "model/GaebModel.h"

#include <string>

struct TCheckOptions {
    // The folder of the official schemas (the files themselves, or subfolders
    // "3.2", "3.3" holding them); empty: no schema validation.
    std::string XsdDir;
    // The tender the document is a bid for; not owned, may be null.
    const TGaebDoc* Tender = nullptr;
    // The document is checked as the bid (DA 84) that would be written from it,
    // whatever its own phase says.
    bool AsBid = false;
    // The format the document is (or will be) written in; gfUnknown: its own.
    TGaebFileFormat Target = gfUnknown;
    // The document is as its file gave it: the totals the file states and the
    // file's OZ mask are held against it. Off for a bid about to be written,
    // which gets fresh totals and an OZ breakdown that fits its numbers.
    bool AsRead = true;
};

// Format, content and phase checks of a document in memory, the reader's
// repairs, and the comparison with Options.Tender when given. No schema.
TFindings CheckDocument(const TGaebDoc& Doc, const TCheckOptions& Options);

// Reads FileName and checks it: the schema (a GAEB DA XML file, when
// Options.XsdDir is set), then CheckDocument; a file of phase 84 is checked as
// a bid. Raises EGaebError when the file cannot be read at all.
TFindings CheckGaebFile(const std::string& FileName, const TCheckOptions& Options);

// Checks the bid that SaveGaebFile would write from Doc (GAEB DA XML when Xml,
// else GAEB 2000) without writing it where the user sees it: Doc's own
// findings as a bid, the bid's bytes against the schema, and the bid read
// back and held against Doc as its tender. Stamp dates the bid as the export
// would. Doc's bidder fields must already hold the bidder.
TFindings CheckBidExport(const TGaebDoc& Doc, bool Xml, const TCheckOptions& Options, const TDateTime& Stamp);

// The bidder's entries inside the long texts (text complements the bidder
// fills in) left open: a Warnung each, with the position's OZ and the entry's
// caption (or the text before it). Platforms refuse or rank down such bids.
void CheckBidderEntries(const TGaebDoc& Doc, TFindings& Out);
