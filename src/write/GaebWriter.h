#pragma once

// Writing a document as a GAEB 2000 or GAEB DA XML file, as a full save or as
// the bid (exchange phase DA 84).

#include "model/GaebModel.h"
#include "write/GaebEncode.h"

#include <string>

enum TGaebWriteMode {
    wmSave,    // the whole document
    wmAngebot, // the bid: bidder, quantities, prices and totals, no texts
};

// Writes Doc to FileName (UTF-8 path). The extension picks the format (.xml and
// .x?? GAEB DA XML, .p?? and .d?? GAEB 2000), else the document's own format.
// The new content goes to FileName + ".tmp" first, which then replaces the
// target; raises EGaebError naming the file and the system's reason. The
// document is not changed.
void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode);
bool IsXmlFileName(const std::string& FileName);
bool IsP2000FileName(const std::string& FileName);

// The file texts before encoding; both writers build the whole text in memory.
std::u16string WriteP2000Text(const TGaebDoc& Doc, TGaebWriteMode Mode);
std::u16string WriteXmlText(const TGaebDoc& Doc, TGaebWriteMode Mode);
