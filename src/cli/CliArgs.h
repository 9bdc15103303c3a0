#pragma once

// The command line of the brisolt tool: commands, their arguments and
// options, the German help texts, and usage errors that name what was wrong.

#include <stdexcept>
#include <string>
#include <vector>

// A wrong call; the message names the wrong word, suggests the closest right
// one and points at the help. The tool ends with exit code 2.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TCliRequest {
    std::string Command;            // tree, info, convert, prices, bid, fill, diff, pdf, pruefen; empty for help or version alone
    std::vector<std::string> Files; // the arguments in order: DATEI, EIN and AUS, EIN PREISE AUS, ALT NEU
    bool Help = false;              // for Command, or for the tool when Command is empty
    bool Version = false;
    bool Json = false;
    bool NoForm = false;
    bool Force = false;
    bool AcceptChanged = false; // --accept-changed: take prices "geändert, bitte prüfen" as well
    std::string Prices; // --prices, empty when not given
    std::string Bidder; // --bidder, empty when not given
    std::string Gegen;  // --gegen: the tender a bid is held against
    std::string XsdDir; // --xsd: the folder of the GAEB DA XML schemas
};

// Args without the program name. Raises TUsageError.
TCliRequest ParseArgs(const std::vector<std::string>& Args);
// The help of the tool (empty Command) or of one command.
std::string HelpText(const std::string& Command);
std::string VersionText();
// Damerau-Levenshtein distance of two words, for suggestions.
std::size_t EditDistance(const std::string& A, const std::string& B);
