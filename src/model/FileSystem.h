#pragma once

// The few file operations the core needs. Every failure raises EGaebError with
// a German message that names the file and the system's reason. Paths are UTF-8.

#include "model/GaebModel.h"

#include <cstddef>
#include <string>
#include <string_view>

TBytes ReadWholeFile(const std::string& Path);
// At most MaxBytes from the start of the file.
TBytes ReadFileHead(const std::string& Path, std::size_t MaxBytes);
// Writes in place, creating or truncating the file; for scratch files only.
void WriteWholeFile(const std::string& Path, const TBytes& Data);
// Replaces the file at Path with Data in one step: afterwards it holds either
// its old or its new content, never a part. The data goes to a new file with a
// unique name in the same folder (created exclusively), is flushed to the disk
// and then renamed over the target. A symbolic link is followed to the file it
// names, which is replaced while the link stays. Only regular files are
// replaced: a folder, device, pipe or socket is refused, and so is a file
// without the owner's write permission. The new file keeps the old one's
// permission bits and, where the process may set it, its owner; a new file
// gets 0666 less the umask. On failure nothing is left behind and the message
// names Path.
void WriteFileAtomic(const std::string& Path, std::string_view Data);
bool FileExists(const std::string& Path);
void DeleteFileOrThrow(const std::string& Path);
void RenameFileOrThrow(const std::string& From, const std::string& To);

// The system's reason for an errno value, in German.
std::string SystemReason(int Errno);
