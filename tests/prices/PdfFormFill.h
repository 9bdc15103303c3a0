#pragma once

// Fills text fields of a PDF form with qpdf, as a viewer saves them. Compiled
// as C++17 like the reader (qpdf's headers do not build as C++20 everywhere).

#include <map>
#include <string>

// Pdf with each field named in Values given that /V; a new file with a fixed ID.
std::string SetPdfFieldValues(const std::string& Pdf, const std::map<std::string, std::string>& Values);
