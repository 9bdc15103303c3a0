#pragma once

#include <string>
#include <vector>

struct TCliResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
    long PeakKb = 0; // the program's peak resident memory
};

// Where the program's standard streams come from and go to.
struct TCliStreams {
    std::string StdinFile;  // empty: no input (/dev/null)
    std::string StdoutPath; // empty: collected into Out
};

// Runs the brisolt program with Args (no shell involved) and collects its output.
TCliResult RunCli(const std::vector<std::string>& Args, const TCliStreams& Streams = {});
