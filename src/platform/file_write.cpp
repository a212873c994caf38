#include "platform/file_write.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace {

FileWriteFunction writeFunction = nullptr;

// Symbolic links followed at the end of a path before giving up, as many as the kernel follows.
constexpr int maxLinks = 40;

// A file descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    Fd(Fd &&other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when closing reports an error, which for a written file may be a lost write.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The directory entry that a write replaces: a name in an open folder, reached by following
// the symbolic links at the end of the path.
struct Place {
    Fd folder;
    std::string name;
    bool exists = false;
    struct stat status { };
};

Fd openFolder(int base, const std::string &path)
{
    int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be searched but not listed can still hold the file.
    if (fd < 0 && errno == EACCES)
        fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return Fd(fd);
}

// A link's text names its file relative to the link's own folder. A dangling link leads to the
// place where the file is to be created.
bool findPlace(std::string path, Place &place)
{
    Fd base;
    for (int links = 0; links <= maxLinks; ++links) {
        const size_t slash = path.rfind('/');
        std::string folder = ".";
        std::string name = path;
        if (slash != std::string::npos) {
            folder = slash == 0 ? "/" : path.substr(0, slash);
            name = path.substr(slash + 1);
        }
        if (name.empty() || name == "." || name == "..")
            return false;
        Fd folderFd = openFolder(base.valid() ? base.get() : AT_FDCWD, folder);
        if (!folderFd.valid())
            return false;
        struct stat status { };
        const bool exists
            = ::fstatat(folderFd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return false;
        if (!exists || !S_ISLNK(status.st_mode)) {
            place.folder = std::move(folderFd);
            place.name = std::move(name);
            place.exists = exists;
            place.status = status;
            return true;
        }
        char text[PATH_MAX];
        const ssize_t n = ::readlinkat(folderFd.get(), name.c_str(), text, sizeof text);
        if (n <= 0 || n == ssize_t(sizeof text))
            return false;
        path.assign(text, size_t(n));
        base = std::move(folderFd);
    }
    return false;
}

// A file with no write permission bit is read-only for every user, the superuser included.
bool mayBeWritten(const Place &place)
{
    return S_ISREG(place.status.st_mode) && (place.status.st_mode & 0222) != 0
        && ::faccessat(place.folder.get(), place.name.c_str(), W_OK, 0) == 0;
}

bool writeAll(int fd, std::string_view bytes)
{
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = writeFunction ? writeFunction(fd, p, left) : ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAndClose(Fd &fd, std::string_view bytes)
{
    const bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    return fd.close() && ok;
}

// A hidden name of fixed length, so that it fits wherever the target's name fits. On failure
// errno tells why.
Fd createTemporary(int folder, mode_t mode, std::string &name)
{
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[12];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return Fd();
        name = ".";
        for (unsigned char r : random)
            name += letters[r % 36];
        name += ".tmp";
        const int fd
            = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return Fd(fd);
    }
    return Fd();
}

// The owner goes first, as changing it clears the set-user-ID and set-group-ID bits. An owner
// or group this process may not give away stays its own.
bool keepModeAndOwner(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        ::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// For a file that may be written but not replaced: the old content is lost once it is truncated.
bool writeInPlace(const Place &place, std::string_view bytes)
{
    Fd fd(::openat(
        place.folder.get(), place.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    return fd.valid() && writeAndClose(fd, bytes);
}

} // namespace

void setFileWriteFunction(FileWriteFunction write)
{
    writeFunction = write;
}

bool writeBytesToFile(const std::string &path, std::string_view bytes)
{
    if (path.empty())
        return false;
    std::string target = toFileSystemName(path);
    Place place;
    if (!findPlace(target, place) || (place.exists && !mayBeWritten(place)))
        return false;

    const int folder = place.folder.get();
    std::string tempName;
    // A new file gets the usual permissions; a replacement takes the old file's below.
    Fd temp = createTemporary(folder, place.exists ? 0600 : 0666, tempName);
    if (!temp.valid()) {
        if (place.exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return writeInPlace(place, bytes);
        return false;
    }
    bool ok = (!place.exists || keepModeAndOwner(temp.get(), place.status))
        && writeAndClose(temp, bytes);
    // Written in place after all, once the temporary file has shown that the bytes fit on disk: a
    // file known by several names keeps them all only so, and a sticky folder or a file mounted on
    // its own refuses the rename although the file may be written.
    bool inPlace = false;
    if (ok && place.exists && place.status.st_nlink > 1)
        inPlace = true;
    else if (ok && ::renameat(folder, tempName.c_str(), folder, place.name.c_str()) != 0) {
        ok = false;
        inPlace = place.exists && (errno == EPERM || errno == EBUSY || errno == EXDEV);
    }
    if (!ok || inPlace) {
        ::unlinkat(folder, tempName.c_str(), 0);
        return inPlace && writeInPlace(place, bytes);
    }
    // Makes the rename itself survive a power cut. The new content is in place whatever this
    // reports, so it no longer decides the result.
    ::fsync(folder);
    return true;
}
