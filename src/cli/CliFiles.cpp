/*
 * Handles files at the edge of the tool. It treats "-" as standard input or output and checks that
 * an output neither is one of the inputs nor replaces an existing file without --force. It also
 * writes standard output completely. TInputFile copies standard input to a temporary file so that
 * code needing a path can read it, removes that copy when destroyed, and through Tell puts
 * "Standardeingabe" back into messages in place of the temporary path.
 */
#include "CliFiles.h"

#include "Commands.h"
#include "model/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsStdStream(const std::string& Path)
{
    return Path == "-";
}

void CheckOutput(const std::string& Out, const std::vector<std::string>& Inputs, bool Force)
{
    if (IsStdStream(Out))
        return;
    // Device and inode are compared, so the same file reached under another name or through a link
    // is caught; inputs that are empty, "-" or missing are skipped.
    struct stat out {};
    if (::stat(Out.c_str(), &out) == 0) {
        for (const std::string& in : Inputs) {
            struct stat st {};
            if (!in.empty() && !IsStdStream(in) && ::stat(in.c_str(), &st) == 0 && st.st_dev == out.st_dev &&
                st.st_ino == out.st_ino)
                throw TCliFailure("Ausgabe und Eingabe sind dieselbe Datei: " + Out);
        }
    }
    // lstat, so even a dangling symbolic link at Out counts as an existing file.
    struct stat link {};
    if (!Force && ::lstat(Out.c_str(), &link) == 0)
        throw TCliFailure(Out + " gibt es schon (mit --force überschreiben)");
}

void WriteStdout(std::string_view Data)
{
    std::size_t done = 0;
    while (done < Data.size()) {
        // write may take only part of the data; the loop resumes where it stopped and retries on
        // EINTR.
        const ssize_t n = ::write(STDOUT_FILENO, Data.data() + done, Data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw TCliFailure("Die Standardausgabe kann nicht geschrieben werden: " + SystemReason(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    // A file or device behind standard output reports a full disk at fsync at
    // the latest; pipes and terminals know no fsync.
    if (::fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF)
        throw TCliFailure("Die Standardausgabe kann nicht geschrieben werden: " + SystemReason(errno));
}

void WriteOutput(const std::string& Out, const TBytes& Data)
{
    if (IsStdStream(Out))
        WriteStdout(Data);
    else
        WriteFileAtomic(Out, Data);
}

TInputFile::TInputFile(const std::string& Name) : FPath(Name), FShown(Name)
{
    if (!IsStdStream(Name))
        return;
    FShown = "Standardeingabe";
    const char* dir = std::getenv("TMPDIR");
    // mkostemp replaces XXXXXX with a unique name and creates the file; O_CLOEXEC keeps the
    // descriptor out of child processes.
    std::string tmp = std::string(dir && *dir ? dir : "/tmp") + "/brisolt-stdin.XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        throw TCliFailure("Die Standardeingabe kann nicht zwischengespeichert werden: " + SystemReason(errno));
    FPath = tmp;
    FTemporary = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        // errno of the read is saved before the write, which can change it, so a read error
        // reports its own reason.
        const int err = errno;
        if (n < 0 || ::write(fd, buf, static_cast<std::size_t>(n)) != n) {
            const int writeErr = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = writeErr;
            throw TCliFailure(n < 0 ? "Die Standardeingabe kann nicht gelesen werden: " + SystemReason(err)
                                    : "Die Standardeingabe kann nicht zwischengespeichert werden: " + SystemReason(errno));
        }
    }
    ::close(fd);
}

TInputFile::~TInputFile()
{
    // Only the temporary copy is removed; a named input file is never touched.
    if (FTemporary)
        ::unlink(FPath.c_str());
}

std::string TInputFile::Tell(std::string Message) const
{
    if (!FTemporary)
        return Message;
    // The search resumes behind the inserted shown name, so each occurrence of the temporary path
    // is replaced once.
    for (std::size_t at = Message.find(FPath); at != std::string::npos; at = Message.find(FPath, at + FShown.size()))
        Message.replace(at, FPath.size(), FShown);
    return Message;
}
