#pragma once

#include "support/TestPaths.h"

#include <string>
#include <string_view>
#include <vector>

// UTF-16 text from a UTF-8 literal, and back, for readable assertions.
std::u16string U(std::string_view Utf8);
std::string S8(std::u16string_view Text);

std::string FixturePath(const std::string& Relative);
std::string SharedPath(const std::string& Relative);
bool SharedAvailable(const std::string& Relative);
std::string ReadTextFile(const std::string& Path);
// A fresh empty folder below the system's temporary folder.
std::string MakeTempDir();
// Files below Dir whose extension (lower case, without dot) is in Exts, sorted.
std::vector<std::string> FilesWithExtensions(const std::string& Dir, const std::vector<std::string>& Exts);
// Every stream of a PDF file that inflates, inflated and joined: the page
// contents with their text operators, such as "(Gesamtsumme netto) Tj".
std::string InflatedPdfStreams(const std::string& Pdf);
