#include "model/FileSystem.h"

#include "model/GaebError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& What, const std::string& Path, int Errno)
{
    throw EGaebError("Die Datei \"" + Path + "\" " + What + ": " + SystemReason(Errno));
}

// Closes a descriptor on every path out.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

TBytes ReadFrom(const std::string& Path, std::size_t MaxBytes)
{
    TFd f;
    f.Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.Fd < 0)
        Fail("kann nicht geöffnet werden", Path, errno);
    struct stat st {};
    if (::fstat(f.Fd, &st) == 0 && S_ISDIR(st.st_mode))
        Fail("kann nicht gelesen werden", Path, EISDIR);
    TBytes data;
    if (st.st_size > 0)
        data.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), MaxBytes));
    char buf[65536];
    while (data.size() < MaxBytes) {
        std::size_t want = std::min(sizeof buf, MaxBytes - data.size());
        ssize_t n = ::read(f.Fd, buf, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("kann nicht gelesen werden", Path, errno);
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

} // namespace

std::string SystemReason(int Errno)
{
    switch (Errno) {
    case ENOENT: return "Das System kann die angegebene Datei nicht finden.";
    case ENOTDIR: return "Das System kann den angegebenen Pfad nicht finden.";
    case EACCES:
    case EPERM: return "Zugriff verweigert.";
    case EROFS: return "Das Medium ist schreibgeschützt.";
    case EISDIR: return "Der Name bezeichnet einen Ordner.";
    case ENOSPC: return "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar.";
    case EBUSY:
    case ETXTBSY: return "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird.";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
    case EIO: return "E/A-Gerätefehler.";
    default: return std::string("Systemfehler ") + std::to_string(Errno) + " (" + std::strerror(Errno) + ").";
    }
}

TBytes ReadWholeFile(const std::string& Path)
{
    return ReadFrom(Path, static_cast<std::size_t>(-1));
}

TBytes ReadFileHead(const std::string& Path, std::size_t MaxBytes)
{
    return ReadFrom(Path, MaxBytes);
}

void WriteWholeFile(const std::string& Path, const TBytes& Data)
{
    TFd f;
    f.Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (f.Fd < 0)
        Fail("kann nicht erstellt werden", Path, errno);
    std::size_t done = 0;
    while (done < Data.size()) {
        ssize_t n = ::write(f.Fd, Data.data() + done, Data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("kann nicht geschrieben werden", Path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(f.Fd) != 0 && errno != EINVAL)
        Fail("kann nicht geschrieben werden", Path, errno);
    int fd = f.Fd;
    f.Fd = -1;
    if (::close(fd) != 0)
        Fail("kann nicht geschrieben werden", Path, errno);
}

bool FileExists(const std::string& Path)
{
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void DeleteFileOrThrow(const std::string& Path)
{
    if (::unlink(Path.c_str()) != 0)
        Fail("kann nicht gelöscht werden", Path, errno);
}

void RenameFileOrThrow(const std::string& From, const std::string& To)
{
    if (::rename(From.c_str(), To.c_str()) != 0)
        Fail("kann nicht umbenannt werden", From, errno);
}
