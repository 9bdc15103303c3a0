#pragma once

// Bidder details for a bid written without the window: the section "Bieter"
// of an INI file in the settings format (section and key names without regard
// to case). Windows editors save such files in Windows-1252, so a file that is
// not valid UTF-8 is read as Windows-1252.

#include "model/GaebModel.h"

#include <string>

// Sets BieterName1, BieterName2, BieterStrasse, BieterPLZ and BieterOrt from
// the keys Name1, Name2, Strasse, PLZ and Ort; control characters in the values
// are dropped. Raises EGaebError naming the file, and the section or key, when
// the file cannot be read, has no section [Bieter], or its Name1 (the company
// name a bid needs) is missing or blank; the document is unchanged then.
void ReadBidderIni(const std::string& FileName, TGaebDoc& Doc);
// A bid needs the bidder's company name; raises EGaebError with the editor's
// request for the company details when BieterName1 is blank.
void CheckBidderForBid(const TGaebDoc& Doc);
