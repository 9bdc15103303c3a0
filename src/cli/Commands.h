#pragma once

// The jobs of the brisolt tool. Each reads its input, writes its output and
// raises TCliFailure with the German message for the user when something fails.

#include <stdexcept>
#include <string>

struct TCliFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void CmdTree(const std::string& File, bool Json);
void CmdInfo(const std::string& File, bool Json);
void CmdConvert(const std::string& In, const std::string& Out);
// Empty PricesCsv or BidderIni: not given.
void CmdBid(const std::string& In, const std::string& Out, const std::string& PricesCsv, const std::string& BidderIni);
void CmdPrices(const std::string& In, const std::string& OutCsv);
void CmdPdf(const std::string& In, const std::string& Out, bool Form);
