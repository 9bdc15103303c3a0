#pragma once

// Helpers of the PDF tests: golden-file comparison that is independent of the
// zlib build, and running the command-line PDF tools.

#include <string>
#include <string_view>

std::string InflateZlib(std::string_view Data);

// The file with every Flate stream inflated, its /Length masked, and the
// cross-reference offsets and startxref masked, so that only compressed bytes may differ.
std::string NormalisedPdf(const std::string& Pdf);

// Compares Pdf with tests/fixtures/pdf/Name in normalised form; with the
// environment variable BRISOLT_UPDATE_GOLDEN set, writes the golden file instead.
void ExpectGoldenPdf(const std::string& Name, const std::string& Pdf);

// Checks that every xref entry is 20 bytes and points at its "N 0 obj", and
// that startxref points at "xref".
void ExpectConsistentXref(const std::string& Pdf);

bool ToolAvailable(const std::string& Name);
// Runs a shell command; returns its exit status and puts its standard output into Output.
int RunCommand(const std::string& Command, std::string& Output);
