// Whole-file writes: what lands on disk, through links, with the old file's mode, owner and
// extended attributes, in folders the user may not write, shares with other users or may only
// add to, and failures (a full disk, the file-size limit) that leave every byte as it was.
#include "platform/file_name.h"
#include "platform/file_write.h"
#include "support/guarded_child.h"
#include "support/test_files.h"

#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

using testFiles::folderEntries;
using testFiles::readFile;
using testFiles::writeFile;

namespace {

// The unprivileged user that the tests become to meet permissions as an ordinary user does.
constexpr uid_t nobody = 65534;
// Another ordinary user, who shares folders with that one.
constexpr uid_t stranger = 65533;
// A group that both of them are in.
constexpr gid_t team = 65530;

// What became of a file that an ordinary user wrote: replaced also stands for created; written in
// place, it is the same file with its owner, group and attributes as they were.
constexpr int failed = 0;
constexpr int replaced = 1;
constexpr int inPlace = 2;

// Counts calls to the replacement write functions. WriteFunctionGuard resets it, so each case
// starts at zero.
int writeCalls = 0;

// Fails every write as a full disk would, before any byte lands.
ssize_t diskFull(int, const void *, std::size_t)
{
    errno = ENOSPC;
    return -1;
}

// Takes part of the first chunk, then the disk is full.
ssize_t diskFullAfterSomeBytes(int fd, const void *data, std::size_t size)
{
    // The first call writes only half of what it was given, a short write, so the writer has to
    // come back for the rest. It then meets ENOSPC with part of the bytes already out.
    if (writeCalls++ == 0)
        return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}

// The first call fails with EINTR, which a writer must retry. Later calls take at most three
// bytes, so a 10-byte buffer goes out as 3, 3, 3 and 1 after the interruption.
ssize_t interruptedOnce(int fd, const void *data, std::size_t size)
{
    if (writeCalls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, size < 3 ? size : 3);
}

// Installs a replacement write function for one case. nullptr means the system call, and the
// destructor goes back to it, even when a failing QVERIFY returns from the test early.
struct WriteFunctionGuard {
    explicit WriteFunctionGuard(FileWriteFunction f)
    {
        writeCalls = 0;
        setFileWriteFunction(f);
    }
    ~WriteFunctionGuard() { setFileWriteFunction(nullptr); }
};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void setMode(const QString &path, mode_t mode)
{
    QVERIFY(::chmod(native(path).constData(), mode) == 0);
}

void setOwner(const QString &path, uid_t uid, gid_t gid)
{
    // lchown changes a symbolic link itself rather than the file it points to, which matters for
    // the links made in the shared-folder tests.
    QVERIFY(::lchown(native(path).constData(), uid, gid) == 0);
}

void makeLink(const QString &link, const QString &text)
{
    // symlink takes the link's text first and the new link's name second.
    QVERIFY(::symlink(native(text).constData(), native(link).constData()) == 0);
}

struct stat statusOf(const QString &path)
{
    // lstat reports the entry itself, without following links. Its result is not checked, so a
    // missing entry gives the value-initialised struct.
    struct stat st { };
    ::lstat(native(path).constData(), &st);
    return st;
}

// Every entry under root, one line each: its path, and its link text or its mode and content.
QStringList snapshot(const QString &root, const QString &under = QString())
{
    QStringList lines;
    // folderEntries gives the names in an order that lets two snapshots of the same tree compare
    // equal line by line.
    for (const QString &name : folderEntries(QDir(root).filePath(under))) {
        const QString relative = under.isEmpty() ? name : under + '/' + name;
        const QString path = QDir(root).filePath(relative);
        const struct stat st = statusOf(path);
        if (S_ISLNK(st.st_mode)) {
            char text[PATH_MAX];
            // readlink adds no terminator, so only the n bytes it returns are used.
            const ssize_t n = ::readlink(native(path).constData(), text, sizeof text);
            lines << relative + " -> " + QString::fromUtf8(text, int(n));
        } else {
            const QString mode = QString::number(st.st_mode & 07777, 8);
            // For example, a file "a" of mode 0644 holding "hi" gives "a 644 6869", and a folder
            // "sub" of mode 0755 gives "sub 755/" followed by its own entries as "sub/…" lines.
            // Content, mode and link texts are therefore all compared.
            lines << relative + ' ' + mode
                    + (S_ISDIR(st.st_mode) ? QString("/") : ' ' + readFile(path).toHex());
            if (S_ISDIR(st.st_mode))
                lines << snapshot(root, relative);
        }
    }
    return lines;
}

QStringList withoutEntry(QStringList lines, const QString &relative)
{
    // Drops only that entry's own line, whether it is a file's or a link's, since both start with
    // the path and a space. The lines of a folder's children start with the path and '/', so they
    // stay.
    lines.removeIf([&](const QString &line) { return line.startsWith(relative + ' '); });
    return lines;
}

// Runs job in a child process as user and group 65534, a member of the team group only; its exit
// code: 0 when job gave true, 1 when false, 2 when the privileges could not be dropped, 3 when
// the folder is out of that user's reach.
int runAsNobody(const QString &folder, const std::function<bool()> &job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The groups have to be set while still root: once setresuid drops to 65534, the process
        // can no longer change them. Any failure ends the child with 2.
        if (::setgroups(1, &team) != 0 || ::setresgid(nobody, nobody, nobody) != 0
            || ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(2);
        // Exit code 3 tells the caller that the temporary folder's parents keep user 65534 out, so
        // a failure is not blamed on the code under test.
        if (::access(native(folder).constData(), X_OK) != 0)
            ::_exit(3);
        ::_exit(job() ? 0 : 1);
    }
    int status = 0;
    // -1 when the fork fails, when waitpid fails, or when the child did not exit normally.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool writeTo(const QString &path, const QByteArray &bytes)
{
    // writeBytesToFile takes a name in the program's own text, so the path's bytes pass through
    // fromFileSystemName first, as a name read from disk would.
    const std::string target = fromFileSystemName(QFile::encodeName(path).toStdString());
    return writeBytesToFile(target, std::string_view(bytes.constData(), bytes.size()));
}

// Under "ulimit -f 8", with SIGXFSZ ignored as the program ignores it: a write beyond 8 KiB fails
// with EFBIG. For a child process only.
bool underFileSizeLimit(const std::function<bool()> &job)
{
    const rlimit limit = {8192, 8192};
    // job runs only after both settings succeed, and the resulting false is indistinguishable from
    // a failed write.
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR
        && job();
}

int folderFlushError = 0;

// Like writeTo, but false also when the folder could not be flushed after a rename.
bool writeAndFlushTo(const QString &path, const QByteArray &bytes)
{
    folderFlushError = 0;
    // The observer is installed only around this one write and removed straight after, so later
    // writes report to no observer.
    setFolderFlushObserver([](int error) { folderFlushError = error; });
    const bool ok = writeTo(path, bytes);
    setFolderFlushObserver(nullptr);
    return ok && folderFlushError == 0;
}

// Every extended attribute of the file, by name, the access control list among them.
std::map<QByteArray, QByteArray> attributesOf(const QString &path)
{
    std::map<QByteArray, QByteArray> attributes;
    char names[4096];
    const ssize_t n = ::llistxattr(native(path).constData(), names, sizeof names);
    // The name list is a run of NUL-terminated names. Each step moves past one name and its
    // terminator, and a failed listing (n of -1) leaves the map empty.
    for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = ::lgetxattr(native(path).constData(), names + at, value, sizeof value);
        attributes[names + at] = QByteArray(value, int(size));
    }
    return attributes;
}

// The kernel's form of an access control list: the file's mode as entries, plus one more user.
QByteArray aclWithUser(mode_t mode, uid_t user, int userPermissions)
{
    QByteArray list;
    const auto add = [&](uint16_t tag, uint16_t permissions, uint32_t id) {
        list.append(reinterpret_cast<const char *>(&tag), 2);
        list.append(reinterpret_cast<const char *>(&permissions), 2);
        list.append(reinterpret_cast<const char *>(&id), 4);
    };
    // The entries for the owner, the owning group, the mask and others carry no ID, so they get
    // none (all bits set).
    const uint32_t version = 2;
    const uint32_t none = UINT32_MAX;
    list.append(reinterpret_cast<const char *>(&version), 4);
    add(0x01, (mode >> 6) & 7, none); // owner
    // The added user entry comes right after the owner's, keeping the entries in ascending tag
    // order.
    add(0x02, uint16_t(userPermissions), uint32_t(user));
    add(0x04, (mode >> 3) & 7, none); // owning group
    // Example: mode 0640 with permissions 6 gives (4 | 6) & 7 = 6, a mask of rw-. The named user
    // therefore keeps write access while the group's own entry stays at r--.
    add(0x10, uint16_t(((mode >> 3) | userPermissions) & 7), none); // mask
    add(0x20, mode & 7, none); // others
    return list;
}

// A small file system of its own mounted on a folder, removed when the test ends: tmpfs of the
// given size, or ramfs (which cannot reserve room) for none.
class SmallFileSystem {
public:
    // Nothing is mounted for an empty folder name.
    SmallFileSystem(const QString &folder, const char *size)
        : folder_(native(folder))
    {
        // Mounting needs privilege. When it fails, mounted_ stays false and the caller skips the
        // case. ramfs takes no size option, so nothing is passed for it.
        mounted_ = !folder.isEmpty()
            && ::mount("phonegen-test", folder_.constData(), size ? "tmpfs" : "ramfs", 0,
                   size ? (QByteArray("size=") + size).constData() : nullptr)
                == 0;
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH unmounts even while the folder is in use. Declared after the test's
        // QTemporaryDir, this object is destroyed first, so the mount is gone before the folder is
        // removed.
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// The append-only attribute (chattr +a) on a folder, taken off again when the test ends so that
// the folder can be removed.
class AppendOnlyFolder {
public:
    // Nothing is changed for an empty folder name.
    explicit AppendOnlyFolder(const QString &folder)
    {
        if (folder.isEmpty())
            return;
        fd_ = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // When open or either ioctl fails, errno at that point is kept for error(). Setting this
        // flag usually needs privilege.
        set_ = setFlag(true);
        if (!set_)
            error_ = errno;
    }
    ~AppendOnlyFolder()
    {
        if (set_)
            setFlag(false);
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Why the attribute could not be set; empty when it is.
    QString error() const
    {
        return set_ ? QString() : QString::fromLocal8Bit(std::strerror(error_));
    }

private:
    bool setFlag(bool on)
    {
        int flags = 0;
        // The current flags are read first so that setting or clearing the append-only flag leaves
        // every other flag as it was.
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int fd_ = -1;
    bool set_ = false;
    int error_ = 0;
};

} // namespace

class TestFileWrite : public QObject {
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void writesThroughLinks_data();
    void writesThroughLinks();
    void keepsModeAndOwner_data();
    void keepsModeAndOwner();
    void failureLeavesEverythingAsItWas_data();
    void failureLeavesEverythingAsItWas();
    void asAnOrdinaryUser_data();
    void asAnOrdinaryUser();
    void followsLinksInSharedFolders_data();
    void followsLinksInSharedFolders();
    void keepsExtendedAttributes_data();
    void keepsExtendedAttributes();
    void writesEveryNameOfAFile_data();
    void writesEveryNameOfAFile();
};

void TestFileWrite::writes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("oldContent"); // empty: no file before
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("writeFunction"); // 0 system call, 1 interrupted and short writes
    QTest::addColumn<bool>("appendOnly"); // the folder takes new names but lets none go

    const QByteArray lines("001        13412345678\r\n002        18900010002\r\n");
    QTest::newRow("new file") << "out.txt" << QByteArray() << lines << 0 << false;
    QTest::newRow("replace longer file")
        << "out.txt" << QByteArray(5000, 'x') << lines << 0 << false;
    QTest::newRow("zero bytes empty an existing file")
        << "out.txt" << lines << QByteArray() << 0 << false;
    QTest::newRow("zero bytes new file") << "out.txt" << QByteArray() << QByteArray() << 0 << false;
    QTest::newRow("code page 936 name")
        << QStringLiteral("导出结果.txt") << QByteArray() << lines << 0 << false;
    QTest::newRow("interrupted and short writes")
        << "out.txt" << QByteArray("old") << lines << 1 << false;
    // 251 letters plus ".txt" make 255 bytes, the longest file name Linux allows.
    QTest::newRow("255-byte name replaced")
        << QString(251, 'n') + ".txt" << QByteArray("old") << lines << 0 << false;
    // Each of the 85 characters takes three bytes in UTF-8, so the name is exactly 255 bytes on
    // disk.
    QTest::newRow("255-byte name in Chinese, new file")
        << QString(85, QChar(0x5BFC)) << QByteArray() << lines << 0 << false;
    // In a folder where no name may be removed or replaced, the 5000 old bytes still have to give
    // way to the new ones under the same name, with nothing left over.
    QTest::newRow("existing file in an append-only folder")
        << "out.txt" << QByteArray(5000, 'x') << lines << 0 << true;
    QTest::newRow("new file in an append-only folder")
        << "out.txt" << QByteArray() << lines << 0 << true;
}

void TestFileWrite::writes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, bytes);
    QFETCH(int, writeFunction);
    QFETCH(bool, appendOnly);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // An empty oldContent means no file exists before the write. The "zero bytes empty an existing
    // file" row therefore puts its old content in the oldContent column.
    if (!oldContent.isEmpty())
        writeFile(path, oldContent);
    // The attribute is set after the old file exists, because once it is set no name in the folder
    // may go.
    AppendOnlyFolder attribute(appendOnly ? dir.path() : QString());
    if (appendOnly && !attribute.error().isEmpty())
        QSKIP(qPrintable("the temporary folder cannot be made append-only: " + attribute.error()));

    WriteFunctionGuard guard(writeFunction == 1 ? interruptedOnce : nullptr);
    QVERIFY(writeTo(path, bytes));
    QCOMPARE(readFile(path), bytes);
    // The folder must hold only the target afterwards, so no temporary file may be left behind.
    QCOMPARE(folderEntries(dir.path()), QStringList{name});
}

void TestFileWrite::writesThroughLinks_data()
{
    // Links as "link=text"; a text starting with "/" is taken from the test folder's root.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // where the bytes must land

    QTest::newRow("link beside its file") << QStringList{"out.txt=real.txt"} << "out.txt"
                                          << "real.txt";
    QTest::newRow("absolute link") << QStringList{"out.txt=/other/real.txt"} << "out.txt"
                                   << "other/real.txt";
    QTest::newRow("relative link out of a subfolder")
        << QStringList{"sub/out.txt=../other/real.txt"} << "sub/out.txt"
        << "other/real.txt";
    // The second link's text is read relative to sub, where that link lies, not relative to the
    // first link's folder.
    QTest::newRow("chain read relative to each link's folder")
        << QStringList{"out.txt=sub/next.txt", "sub/next.txt=../other/real.txt"} << "out.txt"
        << "other/real.txt";
    // The file does not exist before, so withoutEntry drops only the after-snapshot's new line,
    // and the link itself must stay a link.
    QTest::newRow("dangling link creates its file")
        << QStringList{"out.txt=other/new.txt"} << "out.txt"
        << "other/new.txt";
}

void TestFileWrite::writesThroughLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, name);
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("sub") && QDir(dir.path()).mkpath("other"));
    writeFile(dir.filePath("real.txt"), "beside");
    writeFile(dir.filePath("other/real.txt"), "other");
    for (const QString &link : links) {
        // Everything after the first '=' is the link's text. A leading '/' is placed under the
        // test folder so that the link stays inside it.
        QString text = link.section('=', 1);
        if (text.startsWith('/'))
            text = dir.path() + text;
        makeLink(dir.filePath(link.section('=', 0, 0)), text);
    }
    const QStringList before = snapshot(dir.path());

    const QByteArray bytes("001        13412345678\r\n");
    QVERIFY(writeTo(dir.filePath(name), bytes));
    QCOMPARE(readFile(dir.filePath(file)), bytes);
    // Apart from the target file, everything must match the earlier snapshot, including every
    // link's text, so no link may be replaced by a regular file.
    QCOMPARE(withoutEntry(snapshot(dir.path()), file), withoutEntry(before, file));
}

void TestFileWrite::keepsModeAndOwner_data()
{
    QTest::addColumn<int>("mode"); // -1: a new file, made under the umask 027
    QTest::addColumn<bool>("ownedByNobody");

    QTest::newRow("new file") << -1 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0604") << 0604 << false;
    QTest::newRow("owner and group of another user") << 0644 << true;
    QTest::newRow("set-user-ID bit kept after the change of owner") << 04755 << true;
}

void TestFileWrite::keepsModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, ownedByNobody);
    if (ownedByNobody && ::geteuid() != 0)
        QSKIP("only the superuser may give a file to another user");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("config.ini");
    // For a new file, the expected owner and group are those of the test process.
    struct stat old { };
    old.st_uid = ::geteuid();
    old.st_gid = ::getegid();
    if (mode >= 0) {
        writeFile(path, "old");
        // The owner is set before the mode because chown clears the set-user-ID bit. Setting the
        // mode afterwards leaves 04755 on the old file.
        if (ownedByNobody)
            setOwner(path, nobody, nobody);
        setMode(path, mode_t(mode));
        old = statusOf(path);
    }

    // Worked: a new file made as 0666 under umask 027 gets 0666 & ~027 = 0640, the mode this test
    // expects. The previous umask is restored straight after the write.
    const mode_t mask = ::umask(027);
    const bool ok = writeTo(path, "new");
    ::umask(mask);
    QVERIFY(ok);
    QCOMPARE(readFile(path), QByteArray("new"));
    const struct stat now = statusOf(path);
    // An existing file keeps its mode bit for bit, the set-user-ID bit included.
    QCOMPARE(QString::number(now.st_mode & 07777, 8), QString::number(mode < 0 ? 0640 : mode, 8));
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
}

void TestFileWrite::failureLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder; "" for an empty name
    // 0 system call, 1 disk full, 2 full after some bytes, 3 beyond the file-size limit
    QTest::addColumn<int>("writeFunction");
    QTest::addColumn<bool>("appendOnly"); // the folder takes new names but lets none go

    // With no target, the call gets an empty name directly instead of a path inside the folder.
    QTest::newRow("empty name") << QString() << 0 << false;
    QTest::newRow("missing folder") << "gone/out.txt" << 0 << false;
    QTest::newRow("path under a regular file") << "old.txt/out.txt" << 0 << false;
    QTest::newRow("target is a folder") << "folder" << 0 << false;
    QTest::newRow("name too long") << QString(256, 'n') << 0 << false;
    QTest::newRow("disk full") << "old.txt" << 1 << false;
    QTest::newRow("disk full after some bytes") << "old.txt" << 2 << false;
    QTest::newRow("disk full, new file") << "new.txt" << 1 << false;
    QTest::newRow("read-only file") << "locked.txt" << 0 << false;
    QTest::newRow("read-only file through a link") << "to-locked" << 0 << false;
    QTest::newRow("link to a folder") << "to-folder" << 0 << false;
    QTest::newRow("link into a missing folder") << "nowhere" << 0 << false;
    // Opening a link that points to itself fails with ELOOP, and the link must still be there
    // afterwards.
    QTest::newRow("link to itself") << "loop" << 0 << false;
    QTest::newRow("disk full through a link") << "to-old" << 1 << false;
    // Row 3 uses the system call, but under a limit of 8 KiB, which the 100,000 bytes pass.
    QTest::newRow("file-size limit") << "old.txt" << 3 << false;
    QTest::newRow("file-size limit, new file") << "new.txt" << 3 << false;
    QTest::newRow("disk full in an append-only folder") << "old.txt" << 1 << true;
    QTest::newRow("disk full, new file in an append-only folder") << "new.txt" << 1 << true;
    QTest::newRow("file-size limit, new file in an append-only folder") << "new.txt" << 3 << true;
}

void TestFileWrite::failureLeavesEverythingAsItWas()
{
    QFETCH(QString, target);
    QFETCH(int, writeFunction);
    QFETCH(bool, appendOnly);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("old.txt"), "001        13412345678\r\n");
    writeFile(dir.filePath("locked.txt"), "002        18900010002\r\n");
    setMode(dir.filePath("locked.txt"), 0444);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    makeLink(dir.filePath("to-old"), "old.txt");
    makeLink(dir.filePath("to-locked"), "locked.txt");
    makeLink(dir.filePath("to-folder"), "folder");
    makeLink(dir.filePath("nowhere"), "gone/out.txt");
    makeLink(dir.filePath("loop"), "loop");
    AppendOnlyFolder attribute(appendOnly ? dir.path() : QString());
    if (appendOnly && !attribute.error().isEmpty())
        QSKIP(qPrintable("the temporary folder cannot be made append-only: " + attribute.error()));
    const QStringList before = snapshot(dir.path());

    // Indexed by the writeFunction column. Row 3 uses the system call, with the file-size limit
    // set in a child instead.
    const FileWriteFunction functions[] = {nullptr, diskFull, diskFullAfterSomeBytes, nullptr};
    WriteFunctionGuard guard(functions[writeFunction]);
    // 100,000 bytes is more than the 8 KiB file-size limit, and with diskFullAfterSomeBytes half
    // of the first chunk is written before the disk reports full.
    const QByteArray bytes(100000, 'n');
    // The file-size limit is set in a guarded child so the test process keeps no limit. The child
    // passes when the write fails.
    if (target.isEmpty())
        QVERIFY(!writeBytesToFile(std::string(), bytes.toStdString()));
    else if (writeFunction == 3)
        QCOMPARE(guardedChild::run([&] {
            return underFileSizeLimit([&] { return !writeTo(dir.filePath(target), bytes); });
        }),
            QString());
    else
        QVERIFY(!writeTo(dir.filePath(target), bytes));

    // Any failure must leave the tree exactly as it was: old content, modes and links untouched,
    // and no leftover temporary file.
    QCOMPARE(snapshot(dir.path()), before);
}

void TestFileWrite::asAnOrdinaryUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<int>("folderGroup");
    QTest::addColumn<bool>("appendOnly"); // the folder takes new names but lets none go
    QTest::addColumn<int>("fileOwner"); // -1: no file
    QTest::addColumn<int>("fileGroup");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("shared"); // the file's access control list lets the user write it
    // 0 room enough, 1 full, 2 a real file system too small, 3 beyond the file-size limit, 4
    // beyond it on a file system that cannot reserve room
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("outcome");

    const int root = 0;
    const int user = int(nobody);
    const int other = int(stranger);
    const int group = int(team);
    QTest::newRow("own file in a read-only folder")
        << 0555 << root << root << false << user << user << 0640 << false << 0 << inPlace;
    QTest::newRow("new file in a read-only folder")
        << 0555 << root << root << false << -1 << -1 << 0 << false << 0 << failed;
    QTest::newRow("other's file in a read-only folder")
        << 0555 << root << root << false << root << root << 0640 << false << 0 << failed;
    QTest::newRow("other's file in a writable folder")
        << 0777 << root << root << false << root << root << 0640 << false << 0 << failed;
    // A replacement made by user 65534 could not be given group 0, which that user is not in, so
    // keeping the file's group means writing in place.
    QTest::newRow("group the user is not in")
        << 0777 << root << root << false << user << root << 0640 << false << 0 << inPlace;
    QTest::newRow("other's file shared through an access control list")
        << 0777 << root << root << false << other << other << 0640 << true << 0 << inPlace;
    QTest::newRow("team member's file in a set-group-ID team folder")
        << 02775 << root << group << false << other << group << 0664 << false << 0 << inPlace;
    QTest::newRow("disk full in a read-only folder")
        << 0555 << root << root << false << user << user << 0640 << false << 1 << failed;
    QTest::newRow("small file system full in a read-only folder")
        << 0555 << root << root << false << user << user << 0640 << false << 2 << failed;
    QTest::newRow("file-size limit in a read-only folder")
        << 0555 << root << root << false << user << user << 0640 << false << 3 << failed;
    QTest::newRow("file-size limit in a read-only folder, no room reserved")
        << 0555 << root << root << false << user << user << 0640 << false << 4 << failed;
    QTest::newRow("folder owner's file in a sticky folder")
        << 01777 << root << root << false << root << root << 0666 << false << 0 << inPlace;
    QTest::newRow("disk full in a sticky folder")
        << 01777 << root << root << false << root << root << 0666 << false << 1 << failed;
    QTest::newRow("own file in a sticky folder")
        << 01777 << root << root << false << user << user << 0644 << false << 0 << replaced;
    QTest::newRow("other's file in a sticky folder")
        << 01777 << root << root << false << other << other << 0666 << false << 0 << failed;
    QTest::newRow("other's file in a sticky folder its group may write")
        << 01775 << root << root << false << other << other << 0666 << false << 0 << failed;
    QTest::newRow("other's file in a sticky folder only its owner may write")
        << 01755 << root << root << false << other << other << 0666 << false << 0 << inPlace;
    // Mode 0311 lets its owner add names and search the folder but not list it.
    QTest::newRow("new file in a folder that may be searched but not listed")
        << 0311 << user << user << false << -1 << -1 << 0 << false << 0 << replaced;
    QTest::newRow("new file in an append-only folder that may be searched but not listed")
        << 0311 << user << user << true << -1 << -1 << 0 << false << 0 << replaced;
    QTest::newRow("own file in an append-only folder that may be searched but not listed")
        << 0311 << user << user << true << user << user << 0600 << false << 0 << inPlace;
    QTest::newRow("own file in a folder that may be searched but not listed")
        << 0311 << user << user << false << user << user << 0600 << false << 0 << replaced;
}

void TestFileWrite::asAnOrdinaryUser()
{
    QFETCH(int, folderMode);
    QFETCH(int, folderOwner);
    QFETCH(int, folderGroup);
    QFETCH(bool, appendOnly);
    QFETCH(int, fileOwner);
    QFETCH(int, fileGroup);
    QFETCH(int, fileMode);
    QFETCH(bool, shared);
    QFETCH(int, disk);
    QFETCH(int, outcome);
    if (::geteuid() != 0)
        QSKIP("only the superuser may become another user");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary folder is opened to others so that user 65534 can reach the test folder inside
    // it.
    setMode(dir.path(), 0755);
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // 24 KiB hold the old 20,000 bytes but not the new 30,000.
    SmallFileSystem small(disk == 2 || disk == 4 ? folder : QString(), disk == 2 ? "24k" : nullptr);
    if ((disk == 2 || disk == 4) && !small.mounted())
        QSKIP(qPrintable("a small file system cannot be mounted here: "
            + QString::fromLocal8Bit(std::strerror(errno))));
    const QString path = folder + "/config.ini";
    // Only the small file system gets 20,000 bytes, which fill most of its 24 KiB. That leaves too
    // little room for a second copy next to the old one.
    const QByteArray old = disk == 2 ? QByteArray(20000, 'o') : QByteArray("[s]\r\nk=old\r\n");
    if (fileOwner >= 0) {
        writeFile(path, old);
        setOwner(path, uid_t(fileOwner), gid_t(fileGroup));
        setMode(path, mode_t(fileMode));
    }
    // The access control list names user 65534 with read and write, on top of the file's mode.
    if (shared) {
        // As "setfacl -m u:65534:rw".
        const QByteArray list = aclWithUser(mode_t(fileMode), nobody, 6);
        if (::setxattr(native(path).constData(), "system.posix_acl_access", list.constData(),
                size_t(list.size()), 0)
            != 0)
            QSKIP(qPrintable("no access control lists in the temporary folder: "
                + QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The folder's owner and mode come last, because root had to write the file and the access
    // control list inside it first.
    setOwner(folder, uid_t(folderOwner), gid_t(folderGroup));
    setMode(folder, mode_t(folderMode));
    AppendOnlyFolder attribute(appendOnly ? folder : QString());
    if (appendOnly && !attribute.error().isEmpty())
        QSKIP(qPrintable("the temporary folder cannot be made append-only: " + attribute.error()));
    const QStringList before = snapshot(dir.path());
    const struct stat oldStatus = statusOf(path);
    const std::map<QByteArray, QByteArray> oldAttributes = attributesOf(path);

    // The replacement is installed before runAsNobody forks, so the child's writes go through it
    // too.
    WriteFunctionGuard guard(disk == 1 ? diskFull : nullptr);
    // Rows with disk 2 to 4 write 30,000 bytes: more than the small file system holds next to the
    // old 20,000, and more than the 8 KiB file-size limit.
    const QByteArray bytes = disk >= 2 ? QByteArray(30000, 'n') : QByteArray("[s]\r\nk=new\r\n");
    // writeAndFlushTo also counts a folder that could not be flushed after a rename as a failure.
    const int result = runAsNobody(folder, [&] {
        return disk >= 3 ? underFileSizeLimit([&] { return writeAndFlushTo(path, bytes); })
                         : writeAndFlushTo(path, bytes);
    });
    QVERIFY2(result != 3, "user 65534 cannot reach the temporary folder");
    // Exit code 1 is expected for a failed write and 0 for a success. A 2, or -1 from a child that
    // did not exit normally, fails the comparison.
    QCOMPARE(result, outcome == failed ? 1 : 0);

    // A failed write must leave the whole tree unchanged, the old content included.
    if (outcome == failed) {
        QCOMPARE(snapshot(dir.path()), before);
        return;
    }
    // After a success, only config.ini may differ. No temporary file or other entry may remain.
    QCOMPARE(withoutEntry(snapshot(dir.path()), "folder/config.ini"),
        withoutEntry(before, "folder/config.ini"));
    QCOMPARE(readFile(path), bytes);
    if (fileOwner < 0)
        return;
    const struct stat now = statusOf(path);
    QCOMPARE(now.st_uid, oldStatus.st_uid);
    QCOMPARE(now.st_gid, oldStatus.st_gid);
    QCOMPARE(
        QString::number(now.st_mode & 07777, 8), QString::number(oldStatus.st_mode & 07777, 8));
    QVERIFY(attributesOf(path) == oldAttributes);
    // The inode tells the two outcomes apart: written in place keeps the inode, while replaced
    // gives the name a new file.
    QCOMPARE(now.st_ino == oldStatus.st_ino, outcome == inPlace);
}

void TestFileWrite::followsLinksInSharedFolders_data()
{
    QTest::addColumn<int>("folderMode"); // of the shared folder, which belongs to the superuser
    QTest::addColumn<int>("linkOwner");
    QTest::addColumn<bool>("fileExists"); // else the link dangles
    QTest::addColumn<bool>("followed");

    const int root = 0;
    const int user = int(nobody);
    const int other = int(stranger);
    // These rows follow the rule of Linux's protected_symlinks setting. In a sticky folder that
    // everyone may write, a link is followed only when it belongs to the follower or to the
    // folder's owner.
    QTest::newRow("other's link in a sticky folder everyone may write")
        << 01777 << other << true << false;
    QTest::newRow("other's dangling link in a sticky folder everyone may write")
        << 01777 << other << false << false;
    QTest::newRow("own link in a sticky folder everyone may write")
        << 01777 << user << true << true;
    QTest::newRow("own dangling link in a sticky folder everyone may write")
        << 01777 << user << false << true;
    QTest::newRow("folder owner's link in a sticky folder everyone may write")
        << 01777 << root << true << true;
    QTest::newRow("other's link in a folder everyone may write, not sticky")
        << 0777 << other << true << true;
    QTest::newRow("other's link in a sticky folder only its group may write")
        << 01775 << other << true << true;
}

// The user's own file lies in a folder of theirs; a link to it lies in a shared folder.
void TestFileWrite::followsLinksInSharedFolders()
{
    QFETCH(int, folderMode);
    QFETCH(int, linkOwner);
    QFETCH(bool, fileExists);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("only the superuser may become another user");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setMode(dir.path(), 0755);
    QVERIFY(QDir(dir.path()).mkdir("home") && QDir(dir.path()).mkdir("shared"));
    const QString file = dir.filePath("home/notes.txt");
    if (fileExists) {
        writeFile(file, "the user's own notes\n");
        setOwner(file, nobody, nobody);
        setMode(file, 0644);
    }
    setOwner(dir.filePath("home"), nobody, nobody);
    const QString link = dir.filePath("shared/numbers.txt");
    makeLink(link, file);
    // lchown gives the link itself its owner, which is what decides whether it is followed in a
    // sticky folder.
    setOwner(link, uid_t(linkOwner), gid_t(linkOwner));
    // The folder gets its mode last, after root has placed the link inside it.
    setMode(dir.filePath("shared"), mode_t(folderMode));
    const QStringList before = snapshot(dir.path());

    const QByteArray bytes("001        13412345678\r\n");
    const int result = runAsNobody(dir.filePath("shared"), [&] { return writeTo(link, bytes); });
    QVERIFY2(result != 3, "user 65534 cannot reach the temporary folder");
    QCOMPARE(result, followed ? 0 : 1);
    // When the link is followed, only the user's file may change, and for a dangling link it is
    // newly created. Otherwise nothing may change at all.
    if (followed) {
        QCOMPARE(readFile(file), bytes);
        QCOMPARE(withoutEntry(snapshot(dir.path()), "home/notes.txt"),
            withoutEntry(before, "home/notes.txt"));
    } else {
        QCOMPARE(snapshot(dir.path()), before);
    }
}

void TestFileWrite::keepsExtendedAttributes_data()
{
    QTest::addColumn<bool>("byItsOwner"); // else by the superuser
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accessControlList");
    QTest::addColumn<bool>("folderDefault"); // the folder has a default access control list

    QTest::newRow("access control list and user attribute") << false << 0640 << true << false;
    QTest::newRow("access control list and user attribute, by the file's owner")
        << true << 0640 << true << false;
    // Its user attribute cannot be read by its owner, hence not copied: written in place.
    QTest::newRow("user attribute of a file its owner may not read")
        << true << 0200 << false << false;
    QTest::newRow("no access control list in a folder with a default one")
        << false << 0640 << false << true;
}

void TestFileWrite::keepsExtendedAttributes()
{
    QFETCH(bool, byItsOwner);
    QFETCH(int, mode);
    QFETCH(bool, accessControlList);
    QFETCH(bool, folderDefault);
    if (byItsOwner && ::geteuid() != 0)
        QSKIP("only the superuser may become another user");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder that everyone may write lets user 65534 create a file next to config.ini, had the
    // writer chosen to.
    setMode(dir.path(), 0777);
    const QString path = dir.filePath("config.ini");
    writeFile(path, "[s]\r\nk=old\r\n");
    if (byItsOwner)
        setOwner(path, nobody, nobody);
    setMode(path, mode_t(mode));
    const QByteArray file = native(path);
    if (::setxattr(file.constData(), "user.note", "kept", 4, 0) != 0)
        QSKIP(qPrintable("no user attributes in the temporary folder: "
            + QString::fromLocal8Bit(std::strerror(errno))));
    if (accessControlList) {
        // As "setfacl -m u:65533:rw": the mask becomes rw-, shown as the group's bits.
        const QByteArray list = aclWithUser(mode_t(mode), stranger, 6);
        if (::setxattr(file.constData(), "system.posix_acl_access", list.constData(),
                size_t(list.size()), 0)
            != 0)
            QSKIP(qPrintable("no access control lists in the temporary folder: "
                + QString::fromLocal8Bit(std::strerror(errno))));
    }
    // A new file made in this folder would inherit an access control list from the default one.
    // The attribute count checked after the write must therefore stay at one.
    if (folderDefault) {
        const QByteArray list = aclWithUser(0750, stranger, 6);
        QCOMPARE(::setxattr(native(dir.path()).constData(), "system.posix_acl_default",
                     list.constData(), size_t(list.size()), 0),
            0);
    }
    const std::map<QByteArray, QByteArray> attributes = attributesOf(path);
    // user.note, plus the access control list when the row sets one.
    QCOMPARE(attributes.size(), size_t(accessControlList ? 2 : 1));
    const mode_t modeBefore = statusOf(path).st_mode & 07777;

    const QByteArray bytes("[s]\r\nk=new\r\n");
    // The file's owner writes it as user 65534. Otherwise the write runs as the test process.
    if (byItsOwner)
        QCOMPARE(runAsNobody(dir.path(), [&] { return writeTo(path, bytes); }), 0);
    else
        QVERIFY(writeTo(path, bytes));
    QCOMPARE(readFile(path), bytes);
    // The same names and values must remain, neither lost nor added, by the default access control
    // list or by anything else.
    QVERIFY(attributesOf(path) == attributes);
    QCOMPARE(QString::number(statusOf(path).st_mode & 07777, 8), QString::number(modeBefore, 8));
    QCOMPARE(folderEntries(dir.path()), QStringList{"config.ini"});
}

// Written in place, so that both names keep leading to the one file.
void TestFileWrite::writesEveryNameOfAFile_data()
{
    QTest::addColumn<QByteArray>("oldContent");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray line("001        13412345678\r\n");
    QTest::newRow("longer than the old content") << QByteArray("old") << line;
    // Three lines become one, so the file must be cut short, not merely overwritten from the
    // start.
    QTest::newRow("shorter: the old tail is cut off") << line.repeated(3) << line;
}

void TestFileWrite::writesEveryNameOfAFile()
{
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("other"));
    const QString path = dir.filePath("out.txt");
    const QString alias = dir.filePath("other/alias.txt");
    writeFile(path, oldContent);
    // A hard link gives the same file a second name in another folder.
    QCOMPARE(::link(native(path).constData(), native(alias).constData()), 0);
    const ino_t inode = statusOf(path).st_ino;

    QVERIFY(writeTo(path, bytes));
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(readFile(alias), bytes);
    // The same inode shows the file was written in place, so both names still lead to the new
    // bytes.
    QCOMPARE(statusOf(path).st_ino, inode);
    QCOMPARE(folderEntries(dir.path()), (QStringList{"other", "out.txt"}));
}

QTEST_APPLESS_MAIN(TestFileWrite)
#include "tst_file_write.moc"
