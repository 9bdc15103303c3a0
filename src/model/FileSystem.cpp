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

// Writes all of Data to Fd; false with errno set on failure.
bool WriteAll(int Fd, std::string_view Data)
{
    std::size_t done = 0;
    while (done < Data.size()) {
        ssize_t n = ::write(Fd, Data.data() + done, Data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& Path)
{
    std::size_t sep = Path.rfind('/');
    if (sep == std::string::npos)
        return ".";
    if (sep == 0)
        return "/";
    return Path.substr(0, sep);
}

// The path a chain of symbolic links ends at (the end itself need not exist).
// A loop, or a chain longer than the system allows, fails with ELOOP.
std::string ResolveLinks(const std::string& Path, const std::string& UserPath)
{
    std::string cur = Path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return cur;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(cur.c_str(), link.data(), link.size());
        if (n < 0)
            Fail("kann nicht gelesen werden", UserPath, errno);
        link.resize(static_cast<std::size_t>(n));
        cur = !link.empty() && link[0] == '/' ? link : FolderOf(cur) + "/" + link;
    }
    Fail("kann nicht erstellt werden", UserPath, ELOOP);
}

// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask()
{
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return static_cast<mode_t>(mask);
    }
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A name for the temporary file beside the target: its own name shortened so
// that the suffix still fits the file system's name limit.
std::string TempTemplate(const std::string& Target)
{
    std::size_t sep = Target.rfind('/');
    std::string folder = sep == std::string::npos ? std::string() : Target.substr(0, sep + 1);
    std::string name = sep == std::string::npos ? Target : Target.substr(sep + 1);
    std::size_t keep = std::min<std::size_t>(name.size(), 64);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep; // do not cut a UTF-8 sequence
    return folder + "." + name.substr(0, keep) + ".XXXXXX.tmp";
}

} // namespace

std::string SystemReason(int Errno)
{
    // The wording of the C library's German messages, fixed here so that the
    // text does not depend on the locale the program runs under.
    switch (Errno) {
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden.";
    case ENOTDIR: return "Ist kein Verzeichnis.";
    case EACCES: return "Keine Berechtigung.";
    case EPERM: return "Die Operation ist nicht erlaubt.";
    case EROFS: return "Das Dateisystem ist nur lesbar.";
    case EISDIR: return "Ist ein Verzeichnis.";
    case ENOSPC: return "Auf dem Gerät ist kein Speicherplatz mehr verfügbar.";
    case EDQUOT: return "Der zugewiesene Plattenplatz (Quota) ist überschritten.";
    case EFBIG: return "Die Datei ist zu groß.";
    case EBUSY: return "Das Gerät oder die Ressource ist belegt.";
    case ETXTBSY: return "Die Datei wird gerade ausgeführt und kann nicht verändert werden.";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
    case ELOOP: return "Zu viele Ebenen aus symbolischen Links.";
    case EIO: return "Eingabe-/Ausgabefehler.";
    case EEXIST: return "Die Datei existiert bereits.";
    case EMFILE: return "Zu viele offene Dateien.";
    case ENFILE: return "Zu viele offene Dateien im System.";
    case ENOMEM: return "Nicht genügend Hauptspeicher verfügbar.";
    case EXDEV: return "Ungültiger Link über Gerätegrenzen hinweg.";
    case EPIPE: return "Datenübergabe unterbrochen (broken pipe).";
    case ENXIO: return "Kein passendes Gerät bzw. keine passende Adresse gefunden.";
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
    if (!WriteAll(f.Fd, Data))
        Fail("kann nicht geschrieben werden", Path, errno);
    if (::fsync(f.Fd) != 0 && errno != EINVAL)
        Fail("kann nicht geschrieben werden", Path, errno);
    int fd = f.Fd;
    f.Fd = -1;
    if (::close(fd) != 0)
        Fail("kann nicht geschrieben werden", Path, errno);
}

void WriteFileAtomic(const std::string& Path, std::string_view Data)
{
    if (Path.empty())
        Fail("kann nicht erstellt werden", Path, ENOENT);
    const std::string target = ResolveLinks(Path, Path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode))
            Fail("kann nicht ersetzt werden", Path, EISDIR);
        if (!S_ISREG(old.st_mode))
            throw EGaebError("Die Datei \"" + Path + "\" kann nicht ersetzt werden: "
                "Der Name bezeichnet ein Gerät, eine Pipe oder einen Socket, keine Datei.");
        // A file the user marked read-only is not replaced, as the desktop's
        // file system would refuse to delete it; the owner's write bit decides,
        // whatever the user's rights (root included).
        if ((old.st_mode & S_IWUSR) == 0)
            Fail("kann nicht gelöscht werden", Path, EACCES);
    } else if (errno != ENOENT) {
        Fail("kann nicht erstellt werden", Path, errno);
    }

    std::string tmp = TempTemplate(target);
    TFd f;
    // mkostemps creates the file with O_CREAT | O_EXCL: a link or file planted
    // under the name is never followed or overwritten.
    f.Fd = ::mkostemps(tmp.data(), 4, O_CLOEXEC);
    if (f.Fd < 0)
        Fail("kann nicht erstellt werden", Path, errno);

    auto failAndClean = [&](const char* What, int Errno) {
        if (f.Fd >= 0) {
            ::close(f.Fd);
            f.Fd = -1;
        }
        ::unlink(tmp.c_str());
        Fail(What, Path, Errno);
    };

    if (exists) {
        // The owner first, as changing it may clear set-id bits. A process
        // that may not give the file away keeps it as its own.
        (void)::fchown(f.Fd, old.st_uid, old.st_gid);
        if (::fchmod(f.Fd, old.st_mode & 07777) != 0)
            failAndClean("kann nicht geschrieben werden", errno);
    } else if (::fchmod(f.Fd, 0666 & ~CurrentUmask()) != 0) {
        failAndClean("kann nicht geschrieben werden", errno);
    }
    if (!WriteAll(f.Fd, Data))
        failAndClean("kann nicht geschrieben werden", errno);
    if (::fsync(f.Fd) != 0 && errno != EINVAL)
        failAndClean("kann nicht geschrieben werden", errno);
    int fd = f.Fd;
    f.Fd = -1;
    if (::close(fd) != 0)
        failAndClean("kann nicht geschrieben werden", errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        failAndClean("kann nicht ersetzt werden", errno);

    // The rename itself reaches the disk with the folder's entry.
    TFd dir;
    dir.Fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.Fd >= 0)
        ::fsync(dir.Fd);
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
