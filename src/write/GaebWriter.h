#pragma once

// Writing a document as a GAEB 2000 or GAEB DA XML file, as a full save or as
// the bid (exchange phase DA 84).

#include "model/Clock.h"
#include "model/GaebModel.h"
#include "write/GaebEncode.h"

#include <string>
#include <vector>

enum TGaebWriteMode {
    wmSave,    // the whole document
    wmAngebot, // the bid: bidder, quantities, prices and totals, no texts
};

// Writes Doc to FileName (UTF-8 path). The extension picks the format (.xml and
// .x?? GAEB DA XML, .p?? and .d?? GAEB 2000), else the document's own format.
// The file is dated Stamp and replaces the target atomically (WriteFileAtomic);
// raises EGaebError naming the file and the system's reason. The document is
// not changed.
// Warnings, when given, receives what the file could not hold (characters a
// GAEB 2000 file has no code for, written as "?"; values longer than GAEB DA
// XML allows, cut).
void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings = nullptr);
// The encoded bytes SaveGaebFile writes for that name, without touching the disk.
TBytes GaebFileBytes(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings = nullptr);
bool IsXmlFileName(const std::string& FileName);
bool IsP2000FileName(const std::string& FileName);

// The file texts before encoding; both writers build the whole text in memory.
std::u16string WriteP2000Text(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp);
// WriteP2000Text encoded as Windows-1252 while it is built. RTF texts carry
// every character as \uN already; a character of a plain value that the code
// page lacks becomes "?", and Warnings (when given) learns which ones.
TBytes WriteP2000Bytes(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings = nullptr);
// Warnings (when given) learns each value cut to the length the schema allows.
std::u16string WriteXmlText(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings = nullptr);
// WriteXmlText encoded as UTF-8 while it is built.
TBytes WriteXmlBytes(const TGaebDoc& Doc, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings = nullptr);
