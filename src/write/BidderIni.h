#pragma once

// Bidder details for a bid written without the window: the section "Bieter"
// of an INI file in the settings format (UTF-8, optional byte order mark,
// section and key names without regard to case).

#include "model/GaebModel.h"

#include <string>

// Sets BieterName1, BieterName2, BieterStrasse, BieterPLZ and BieterOrt from
// the keys Name1, Name2, Strasse, PLZ and Ort (missing keys give empty
// fields). Raises EGaebError naming the file when it cannot be read.
void ReadBidderIni(const std::string& FileName, TGaebDoc& Doc);
// A bid needs the bidder's company name; raises EGaebError with the editor's
// request for the company details when BieterName1 is blank.
void CheckBidderForBid(const TGaebDoc& Doc);
