#pragma once

// Unit prices from outside the editor: a CSV table, an Excel workbook, another
// GAEB file (an earlier LV or bid) or a filled PDF bid form. Each source only
// reads what it finds and where it found it; one routine checks everything
// against the LV (unknown and repeated OZ, prices the strict parser refuses),
// reports all faults at once and changes nothing while there is one.

#include "model/GaebModel.h"

#include <optional>
#include <string>
#include <vector>

enum TPriceSourceKind {
    psCsv,     // CSV table, the program's template or any spreadsheet export
    psXlsx,    // Excel workbook (Office Open XML)
    psGaeb,    // another GAEB file: earlier version of the LV, earlier bid
    psPdfForm, // the report's bid form, filled in by a bidder
};

// A fault of the source, told as "Where: Message" ("Zeile 3, Spalte 2 (EP): …").
struct TPriceFault {
    int Order = 0;       // the row or entry it belongs to; faults are told in this order
    std::string Where;   // UTF-8, empty for the source as a whole
    std::string Message; // UTF-8
};

// One price the source offers.
struct TPriceEntry {
    int Order = 0;
    std::u16string OZ;
    std::string OZWhere;    // "Zeile 3, Spalte 1 (OZ)"
    std::string RowName;    // "Zeile 3": where a repeated OZ stood first
    bool OZWasNumber = false; // the sheet stored the OZ as a number (1.010 became 1,01)
    std::u16string EPText;  // a text cell, read by the strict parser
    std::optional<double> EPNumber; // a number the source stores as one, taken as it is
    std::string EPWhere;    // "Zeile 3, Spalte 5 (EP)"
    std::string EPMissing;  // the row ends before the EP column: this fault, else empty
    // The position differs in the source (short text, unit, kind): the price
    // is only taken when confirmed. Old and new text for the user.
    bool Review = false;
    std::u16string ReviewOld, ReviewNew;

    bool HasPrice() const { return EPNumber.has_value() || !EPText.empty(); }
};

// A value the source offers for a bidder's entry ("angebotenes Fabrikat") in
// the long text of a position: entry Nr, counted among the bidder entries of
// that text from 1, as the template and the bid form number them.
struct TEntryOffer {
    int Order = 0;
    std::u16string OZ;
    std::string OZWhere;
    int Nr = 0;
    std::u16string Value; // empty: no value (a template's blank clears the entry)
    std::string Where;    // "Zeile 7, Spalte 8 (Angabe)"
    std::string RowName;
};

// What a source read.
struct TPriceTable {
    TPriceSourceKind Kind = psCsv;
    // A blank price removes the position's price (a template carries the
    // current prices); otherwise a blank offers nothing.
    bool BlankClears = true;
    std::vector<TPriceEntry> Entries;
    std::vector<TEntryOffer> EntryValues;
    std::vector<TPriceFault> Faults;
    std::vector<std::u16string> Notes; // told with the result, e.g. positions only the source has
};

// A price that needs the user's word before it is taken.
struct TPriceReview {
    std::u16string OZ;
    std::u16string Old, New; // what differs, as the tender and the source have it
    double EP = 0;
    bool Taken = false;
};

// The checked changes, not yet applied.
struct TPricePlan {
    struct TChange {
        std::vector<TGaebItem*> Items; // every position with the OZ (not owned)
        std::optional<double> EP;      // none: remove the price
        int Review = -1;               // index into Reviews, -1 when it needs no word
    };
    std::vector<TChange> Changes;
    struct TEntryChange {
        TGaebItem* Item = nullptr; // not owned
        TComplementAt At;
        std::u16string Value;      // empty: the entry is open again
        bool WasOpen = true;
    };
    std::vector<TEntryChange> EntryChanges;
    std::vector<TPriceReview> Reviews;
    std::vector<std::u16string> Notes;
};

struct TPriceResult {
    int Set = 0, Changed = 0, Cleared = 0;
    std::vector<TPriceReview> Reviews;       // with Taken as decided
    std::vector<const TGaebItem*> Unpriced;  // positions still without a unit price, in LV order
    // Bidder's entries in the texts, told when the LV has any.
    bool HasEntries = false;
    int EntriesSet = 0, EntriesChanged = 0, EntriesCleared = 0;
    std::size_t EntriesOpen = 0; // still open after the import
    std::vector<std::u16string> Notes;
};

// The name of a source kind as the user reads it: "CSV-Tabelle", "Excel-Arbeitsmappe" …
std::u16string PriceSourceName(TPriceSourceKind Kind);

// Reads the file as a price source, its kind told by its content (PDF, ZIP
// workbook, GAEB file, else CSV). Tender is the LV the prices are for (a form
// is checked against it, a GAEB source compared with it). Raises EGaebError
// when the file cannot be read as any source.
TPriceTable ReadPriceSource(const TGaebDoc& Tender, const std::string& FileName);
// The kind a file's first bytes tell.
TPriceSourceKind DetectPriceSource(std::string_view Head);

// Checks the table against Doc. Raises EGaebError "Die Preisdatei enthält
// Fehler:" with one line per fault (at most 50) when there is any.
TPricePlan PlanPrices(TGaebDoc& Doc, const TPriceTable& Table);
// Applies the plan; TakeReview[i] decides about Plan.Reviews[i] (missing: not taken).
TPriceResult ApplyPricePlan(TGaebDoc& Doc, const TPricePlan& Plan, const std::vector<bool>& TakeReview = {});
// Both steps; prices to review are taken when TakeReviews is set.
TPriceResult ApplyPriceTable(TGaebDoc& Doc, const TPriceTable& Table, bool TakeReviews);

// The result in German, lines separated by "\n": counts, prices to review
// (taken or left), notes, how many positions still lack a price and, where
// there are bidder's entries, how many were filled and how many are open.
std::string PriceResultText(const TPriceResult& Result);

// The positions of Doc in LV order.
std::vector<TGaebItem*> PricePositions(const TGaebDoc& Doc);
