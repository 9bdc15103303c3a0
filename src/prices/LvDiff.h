#pragma once

// Two versions of an LV compared: which positions came, went, moved or
// changed, and what the range totals and the net total were before and after.
// Authorities re-issue tenders with changed quantities and new positions; a
// bidder compares the new issue with the old one, and prices taken over from
// an earlier bid are checked against it.

#include "model/GaebModel.h"

#include <optional>
#include <string>
#include <vector>

enum TDiffKind {
    dkAdded,   // only in the new LV
    dkRemoved, // only in the old LV
    dkChanged, // in both, with differing fields (and perhaps moved)
    dkMoved,   // in both, same fields, in another range or order
};

// One field that differs, as the user reads it (German numbers, plain text).
struct TDiffField {
    std::u16string Name; // "OZ", "Kurztext", "Langtext", "Menge", "ME", "EP", "Art"
    std::u16string Old, New;
};

struct TDiffEntry {
    TDiffKind Kind = dkChanged;
    std::u16string OZ;    // the new OZ; the old one for a removed position
    std::u16string OldOZ; // the old OZ
    std::u16string Kurztext;
    bool Moved = false;   // also in another range, or out of order among the positions both have
    std::vector<TDiffField> Fields;
    const TGaebItem* Old = nullptr; // not owned; null for an added position
    const TGaebItem* New = nullptr; // not owned; null for a removed position
};

// The total of a range (matched by OZ) before and after; none where the
// range is not in that LV.
struct TDiffTotal {
    std::u16string OZ;
    std::u16string Kurztext;
    std::optional<double> Before, After;
};

struct TLvDiff {
    std::vector<TDiffEntry> Entries; // new LV order, removed positions where they stood
    std::vector<TDiffTotal> RangeTotals;
    double NetBefore = 0, NetAfter = 0;
    int Added = 0, Removed = 0, Changed = 0, Moved = 0;
};

// Positions are matched by OZ (trimmed; a repeated OZ by its occurrence),
// then those left over by equal short and long text, which shows a new OZ.
// The documents must outlive the result.
TLvDiff CompareLvs(const TGaebDoc& Old, const TGaebDoc& New);

// The kind of a position as the user reads it: "Normalposition" or its labels
// ("Bedarfsposition mit GB", "Wahlposition (Gruppe 1)").
std::u16string PositionKindText(const TGaebItem& Item);
// The differences of two positions in the fields named (all when empty).
std::vector<TDiffField> CompareItems(const TGaebItem& Old, const TGaebItem& New);

// German names of the kinds: "neu", "entfallen", "geändert", "verschoben".
std::u16string DiffKindName(TDiffKind Kind);
// One line for the user: "geändert 01.0010 Aushub – Menge: 10,000 → 12,000; EP: …".
std::u16string DiffEntryText(const TDiffEntry& Entry);
