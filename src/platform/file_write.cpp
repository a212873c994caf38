#include "platform/file_write.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

FileWriteFunction writeFunction = nullptr;
FolderFlushObserver folderFlushObserver = nullptr;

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
    struct stat folderStatus { };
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

// In a sticky folder that everyone may write (/tmp), a link is followed only when it belongs to
// this user or to the folder's owner, as the kernel follows links there: another user may have
// planted it to lead the write to a file of this user's.
bool mayFollow(const struct stat &folder, const struct stat &link)
{
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & shared) != shared || link.st_uid == ::geteuid()
        || link.st_uid == folder.st_uid;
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
        struct stat folderStatus { };
        if (!folderFd.valid() || ::fstat(folderFd.get(), &folderStatus) != 0)
            return false;
        struct stat status { };
        const bool exists
            = ::fstatat(folderFd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            return false;
        if (!exists || !S_ISLNK(status.st_mode)) {
            place.folder = std::move(folderFd);
            place.folderStatus = folderStatus;
            place.name = std::move(name);
            place.exists = exists;
            place.status = status;
            return true;
        }
        if (!mayFollow(folderStatus, status))
            return false;
        char text[PATH_MAX];
        const ssize_t n = ::readlinkat(folderFd.get(), name.c_str(), text, sizeof text);
        if (n <= 0 || n == ssize_t(sizeof text))
            return false;
        path.assign(text, size_t(n));
        base = std::move(folderFd);
    }
    return false;
}

// A file with no write permission bit is read-only for every user, the superuser included. In
// a sticky folder that its group or everyone may write, a file of another user is written only
// when it belongs to the folder's owner, as the kernel lets a shell's ">" write it: anyone else
// may have put it there beforehand to read what is written into it.
bool mayBeWritten(const Place &place)
{
    const struct stat &file = place.status;
    const struct stat &folder = place.folderStatus;
    if ((folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWOTH | S_IWGRP))
        && file.st_uid != ::geteuid() && file.st_uid != folder.st_uid)
        return false;
    return S_ISREG(file.st_mode) && (file.st_mode & 0222) != 0
        && ::faccessat(place.folder.get(), place.name.c_str(), W_OK, 0) == 0;
}

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

bool writeAndFlush(int fd, std::string_view bytes)
{
    return writeAll(fd, bytes) && ::fsync(fd) == 0;
}

// An append-only folder (chattr +a) takes new names but lets none go: a temporary file could not
// be removed from it. The attribute flags cannot be asked of a folder open only as a path; statx
// tells them for any descriptor where the file system reports them.
bool isAppendOnly(int folder)
{
    int flags = 0;
    if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0)
        return (flags & FS_APPEND_FL) != 0;
    struct statx status { };
    return ::statx(folder, "", AT_EMPTY_PATH, 0, &status) == 0
        && (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_APPEND) != 0;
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

// The whole list of a file's attribute names (a NUL after each), or one attribute's value.
// False when it cannot be read.
template <typename Read> bool readAttributeBytes(Read read, std::vector<char> &bytes)
{
    for (;;) {
        ssize_t n = read(nullptr, 0);
        if (n < 0)
            return false;
        bytes.resize(size_t(n));
        n = read(bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(size_t(n));
            return true;
        }
        if (errno != ERANGE) // else it grew in between
            return false;
    }
}

bool hasName(const std::vector<char> &names, const char *name)
{
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
        if (std::strcmp(names.data() + at, name) == 0)
            return true;
    return false;
}

// Gives the open file `to` the extended attributes of the file that `from` names (user
// attributes, the access control list and any other the process may read), and none besides,
// such as an access control list it took from its folder's default one. False when one cannot
// be read, set or removed.
bool copyAttributes(const std::string &from, int to)
{
    std::vector<char> names;
    std::vector<char> newNames;
    if (!readAttributeBytes(
            [&](char *list, size_t size) { return ::listxattr(from.c_str(), list, size); }, names)
        || !readAttributeBytes(
            [&](char *list, size_t size) { return ::flistxattr(to, list, size); }, newNames))
        return errno == ENOTSUP; // a file system without attributes
    for (size_t at = 0; at < newNames.size(); at += std::strlen(newNames.data() + at) + 1) {
        const char *name = newNames.data() + at;
        if (!hasName(names, name) && ::fremovexattr(to, name) != 0)
            return false;
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char *name = names.data() + at;
        if (!readAttributeBytes(
                [&](char *bytes, size_t size) {
                    return ::getxattr(from.c_str(), name, bytes, size);
                },
                value)
            || ::fsetxattr(to, name, value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file in `fd` the old file's owner, extended attributes and mode. The owner goes
// first, as changing it clears the set-user-ID and set-group-ID bits and any file capabilities;
// the mode goes last, after an access control list has set it, and with the same bits, so the
// list's mask stays as it was. False when the mode cannot be set; kept is false when the new
// file could not take the owner, the group or all of the attributes (an ordinary user may give
// a file neither to another user nor to a group they are not in).
bool keepAttributes(int fd, const Place &place, bool &kept)
{
    const struct stat &old = place.status;
    // Read back as well: a network file system may squash ids without failing.
    struct stat now { };
    const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0 && ::fstat(fd, &now) == 0
        && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
    // Read through the process's own name for an open descriptor of the old file, which needs
    // neither a name for its folder nor read permission on the file.
    Fd file(::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    kept = ownerKept && file.valid() && ::fstat(file.get(), &now) == 0 && isSameFile(now, old)
        && copyAttributes("/proc/self/fd/" + std::to_string(file.get()), fd);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Without a reservation, a write beyond the file-size limit (ulimit -f) would stop part way with
// old bytes overwritten; it is refused before.
bool withinFileSizeLimit(size_t size)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Gives a file that a failed write lengthened its length back, keeping errno.
void cutBack(int fd, off_t size)
{
    const int error = errno;
    struct stat now { };
    if (::fstat(fd, &now) == 0 && now.st_size > size) {
        while (::ftruncate(fd, size) != 0 && errno == EINTR) { }
    }
    errno = error;
}

// Makes room on disk for size bytes of the open file, whose length is oldSize, before any of
// its bytes is overwritten, so that a full disk or the file-size limit (EFBIG) fails here with
// the old content intact. A file system that cannot reserve room goes without.
bool reserveRoom(int fd, off_t oldSize, size_t size)
{
    if (size == 0)
        return true;
    int result;
    do
        result = ::fallocate(fd, 0, 0, off_t(size));
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return withinFileSizeLimit(size);
    // Some file systems keep what they allocated before running out, with the file lengthened.
    cutBack(fd, oldSize);
    return false;
}

// For a file that may be written but not replaced. The new bytes go over the old ones from the
// start, once the room they need is reserved, and the rest is cut off at the end.
bool writeInPlace(const Place &place, std::string_view bytes)
{
    // Non-blocking, as a FIFO put in the file's place since it was looked at would block.
    Fd fd(::openat(
        place.folder.get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now { };
    if (!fd.valid() || ::fstat(fd.get(), &now) != 0 || !isSameFile(now, place.status)
        || !reserveRoom(fd.get(), now.st_size, bytes.size()))
        return false;
    if (!writeAll(fd.get(), bytes)) {
        // The reservation lengthened the file: it ends where the old bytes or the new ones end.
        cutBack(fd.get(), std::max(now.st_size, ::lseek(fd.get(), 0, SEEK_CUR)));
        return false;
    }
    const bool ok = ::ftruncate(fd.get(), off_t(bytes.size())) == 0 && ::fsync(fd.get()) == 0;
    return fd.close() && ok;
}

// Makes the new name survive a power cut. A folder that may be searched but not listed is open
// only as a path, which cannot be flushed; its whole file system is, through the new file. The
// new content is in place whatever this reports, so it does not decide the result of the write.
void flushFolder(int folder, int file)
{
    const int flags = ::fcntl(folder, F_GETFL);
    const int result = flags >= 0 && (flags & O_PATH) ? ::syncfs(file) : ::fsync(folder);
    if (folderFlushObserver)
        folderFlushObserver(result == 0 ? 0 : errno);
}

// A new file in an append-only folder: made without a name, which it gets only once all of its
// bytes are on disk, so that a failure leaves nothing behind that could not be removed.
bool createNamedLast(const Place &place, std::string_view bytes)
{
    const int folder = place.folder.get();
    Fd fd(::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
    if (!fd.valid() || !writeAndFlush(fd.get(), bytes))
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder, place.name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    flushFolder(folder, fd.get());
    return true;
}

// Should the folder refuse to let the temporary file go, at least none of the new bytes stay.
void removeTemporary(int folder, const std::string &name, Fd &temp)
{
    if (::unlinkat(folder, name.c_str(), 0) != 0)
        ::ftruncate(temp.get(), 0);
    temp.close();
}

} // namespace

void setFileWriteFunction(FileWriteFunction write)
{
    writeFunction = write;
}

void setFolderFlushObserver(FolderFlushObserver observe)
{
    folderFlushObserver = observe;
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
    if (isAppendOnly(folder))
        return place.exists ? writeInPlace(place, bytes) : createNamedLast(place, bytes);
    std::string tempName;
    // A new file gets the usual permissions; a replacement takes the old file's below.
    Fd temp = createTemporary(folder, place.exists ? 0600 : 0666, tempName);
    if (!temp.valid()) {
        if (place.exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return writeInPlace(place, bytes);
        return false;
    }
    bool kept = true;
    bool ok = (!place.exists || keepAttributes(temp.get(), place, kept))
        && writeAndFlush(temp.get(), bytes);
    // Written in place after all, once the temporary file has shown that the bytes fit on disk: a
    // file known by several names keeps them all only so, a file keeps its owner, group and
    // attributes that cannot be given to a new file only so, and a sticky folder or a file
    // mounted on its own refuses the rename although the file may be written.
    bool inPlace = false;
    if (ok && place.exists && (place.status.st_nlink > 1 || !kept))
        inPlace = true;
    else if (ok && ::renameat(folder, tempName.c_str(), folder, place.name.c_str()) != 0) {
        ok = false;
        inPlace = place.exists && (errno == EPERM || errno == EBUSY || errno == EXDEV);
    }
    if (!ok || inPlace) {
        removeTemporary(folder, tempName, temp);
        return inPlace && writeInPlace(place, bytes);
    }
    // The new content is in place: neither the folder's flush nor closing the file decides the
    // result.
    flushFolder(folder, temp.get());
    return true;
}
