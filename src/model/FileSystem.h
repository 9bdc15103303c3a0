#pragma once

// The few file operations the core needs. Every failure raises EGaebError with
// a German message that names the file and the system's reason. Paths are UTF-8.

#include "model/GaebModel.h"

#include <cstddef>
#include <string>

TBytes ReadWholeFile(const std::string& Path);
// At most MaxBytes from the start of the file.
TBytes ReadFileHead(const std::string& Path, std::size_t MaxBytes);
void WriteWholeFile(const std::string& Path, const TBytes& Data);
bool FileExists(const std::string& Path);
void DeleteFileOrThrow(const std::string& Path);
void RenameFileOrThrow(const std::string& From, const std::string& To);

// The system's reason for an errno value, in German.
std::string SystemReason(int Errno);
