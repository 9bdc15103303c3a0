#pragma once

// Where the tool reads and writes: files, or standard input and output for
// "-", and the checks that keep it from overwriting the user's work.

#include "model/GaebModel.h"

#include <string>
#include <string_view>
#include <vector>

// The name that stands for standard input or output.
bool IsStdStream(const std::string& Path);

// Refuses to write Out when it is the same file (device and inode, so also
// through another path or a link) as one of Inputs, and when a file or link of
// that name exists and Force is not set. Raises TCliFailure with the message.
void CheckOutput(const std::string& Out, const std::vector<std::string>& Inputs, bool Force);
// Writes Data to standard output for "-", else replaces the file atomically.
void WriteOutput(const std::string& Out, const TBytes& Data);
// All of Data to standard output; a failed write (a full disk, a closed pipe)
// raises TCliFailure.
void WriteStdout(std::string_view Data);

// An input file; for "-" standard input is read into a temporary file that
// lives as long as this object.
class TInputFile {
public:
    explicit TInputFile(const std::string& Name);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // The path to read.
    const std::string& Path() const { return FPath; }
    // The name for messages: the name given, or "Standardeingabe".
    const std::string& Shown() const { return FShown; }
    // Message with the temporary path replaced by the shown name.
    std::string Tell(std::string Message) const;

private:
    std::string FPath;
    std::string FShown;
    bool FTemporary = false;
};
