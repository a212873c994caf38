// config.ini reading and writing: exact values out of exact file bytes, exact file bytes after a
// write, and failed writes that leave the old file alone.
#include "platform/cp936.h"
#include "platform/private_profile.h"
#include "support/guarded_child.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using testFiles::folderEntries;
using testFiles::readFile;
using testFiles::writeFile;

namespace {

// Code page 936 bytes of a UTF-8 literal.
QByteArray G(const char *utf8)
{
    return QByteArray::fromStdString(cp936::fromUtf8(utf8));
}

// Bytes of a literal that may hold zero bytes.
template <size_t N> QByteArray B(const char (&bytes)[N])
{
    // N - 1 drops only the literal's closing zero and keeps zeros inside it: B("a\0b") gives the 3
    // bytes a, 0, b.
    return QByteArray(bytes, N - 1);
}

std::string S(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// Caps the process's data memory at what it maps now plus room, so that a read without end
// fails soon instead of taking the machine's memory (AddressSanitizer's shadow is mapped
// already, so this works under it too).
bool capDataMemory(rlim_t room)
{
    // VmData is read in kilobytes and the limit is set in bytes. For VmData 50000 kB and room 256
    // MiB, the limit is 51200000 + 268435456 = 319635456 bytes. The hard limit is set as well, so
    // the process cannot raise it again. A missing VmData line leaves kilobytes 0 and gives false.
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    rlim_t kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmData: %lu kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    const rlimit limit = {kilobytes * 1024 + room, kilobytes * 1024 + room};
    return kilobytes > 0 && ::setrlimit(RLIMIT_DATA, &limit) == 0;
}

// The type of the entry, or of its target when it is a link: what a test expects to stay.
QString entryKind(const QString &path)
{
    // lstat looks at the link itself, not its target, so a link to a FIFO reads as "link to …"
    // rather than "fifo".
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    // Regular files and devices alike count as "other"; for these tests, only the kinds above need
    // telling apart.
    return QStringLiteral("other");
}

} // namespace

class TestPrivateProfile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readMissingFileGivesDefault();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void emptyNamesGiveEmptyWithoutDefault_data();
    void emptyNamesGiveEmptyWithoutDefault();
    void write_data();
    void write();
    void roundTrip_data();
    void roundTrip();
    void savedSettingsFile();
    void pathInCodePage936();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    QTemporaryDir dir_;
    // Declared after dir_, so dir_ is already built when this initializer calls filePath.
    QString file_ = dir_.filePath("config.ini");
};

// Each row gives the exact file bytes, the section, key and default passed in, and the exact value
// expected back.
void TestPrivateProfile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("defaultValue");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray s = "s", k = "k", d = "dflt";
    QTest::newRow("CR LF") << QByteArray("[s]\r\nk=v\r\n") << s << k << d << QByteArray("v");
    QTest::newRow("LF only") << QByteArray("[s]\nx=1\nk=v\n") << s << k << d << QByteArray("v");
    QTest::newRow("CR only") << QByteArray("[s]\rx=1\rk=v\r") << s << k << d << QByteArray("v");
    QTest::newRow("no final line end")
        << QByteArray("[s]\r\nk=v") << s << k << d << QByteArray("v");
    QTest::newRow("names in any case, value as stored")
        << QByteArray("[SeC]\r\nKeY=MiXed\r\n") << QByteArray("sEc") << QByteArray("kEy") << d
        << QByteArray("MiXed");
    QTest::newRow("missing section") << QByteArray("[t]\r\nk=v\r\n") << s << k << d << d;
    QTest::newRow("missing key") << QByteArray("[s]\r\nx=v\r\n") << s << k << d << d;
    QTest::newRow("empty value is no missing key")
        << QByteArray("[s]\r\nk=\r\n") << s << k << d << QByteArray("");
    QTest::newRow("blank value is empty")
        << QByteArray("[s]\r\nk= \t \r\n") << s << k << d << QByteArray("");
    // With no file content, the default is returned with trailing blanks cut, while its leading
    // space and tab stay.
    QTest::newRow("default loses trailing spaces only")
        << QByteArray("") << s << k << QByteArray(" \td  ") << QByteArray(" \td");
    QTest::newRow("key of a later section")
        << QByteArray("[s]\r\nx=1\r\n[t]\r\nk=2\r\n") << s << k << d << d;
    QTest::newRow("later section")
        << QByteArray("[s]\r\nk=1\r\n[t]\r\nk=2") << QByteArray("t") << k << d << QByteArray("2");
    QTest::newRow("key before the first section")
        << QByteArray("k=v\r\n[s]\r\nx=1\r\n") << s << k << d << d;
    QTest::newRow("duplicate sections: first wins")
        << QByteArray("[s]\r\nk=1\r\n[S]\r\nk=2\r\n") << s << k << d << QByteArray("1");
    QTest::newRow("duplicate sections: only the first is searched")
        << QByteArray("[s]\r\nx=1\r\n[s]\r\nk=2\r\n") << s << k << d << d;
    QTest::newRow("duplicate keys: first wins")
        << QByteArray("[s]\r\nK=1\r\nk=2\r\n") << s << k << d << QByteArray("1");
    QTest::newRow("comment line") << QByteArray("[s]\r\n;k=c\r\n \t;k=c\r\nk=v\r\n") << s << k << d
                                  << QByteArray("v");
    QTest::newRow("hash starts no comment")
        << QByteArray("[s]\r\n#k=1\r\n") << s << QByteArray("#k") << d << QByteArray("1");
    QTest::newRow("no comment inside a value")
        << QByteArray("[s]\r\nk=a;b #c\r\n") << s << k << d << QByteArray("a;b #c");
    QTest::newRow("later equals sign in the value")
        << QByteArray("[s]\r\nk=a=b\r\n") << s << k << d << QByteArray("a=b");
    QTest::newRow("line without equals sign is no key")
        << QByteArray("[s]\r\nk\r\n") << s << k << d << d;
    QTest::newRow("blank lines") << QByteArray("\r\n\r\n[s]\r\n\r\n \t\r\nk=v\r\n\r\n") << s << k
                                 << d << QByteArray("v");
    QTest::newRow("blanks around key and value")
        << QByteArray("[s]\r\n \t\vk \v= \t v w \t\v\r\n") << s << k << d << QByteArray("v w");
    QTest::newRow("blanks around the section line")
        << QByteArray(" \t[ \vs \t]junk=1\r\nk=v\r\n") << s << k << d << QByteArray("v");
    QTest::newRow("section without closing bracket")
        << QByteArray("[s \r\nk=v\r\n") << s << k << d << QByteArray("v");
    QTest::newRow("name ends at the first bracket")
        << QByteArray("[s]t]\r\nk=v\r\n") << s << k << d << QByteArray("v");
    QTest::newRow("quotes in names are literal")
        << QByteArray("[\"s\"]\r\nk=v\r\n") << s << k << d << d;
    QTest::newRow("argument names lose spaces")
        << QByteArray("[s]\r\nk=v\r\n") << QByteArray("  s  ") << QByteArray(" k ") << d
        << QByteArray("v");
    // Trailing spaces are cut from argument names, yet a trailing tab is kept, so "k\t" matches no
    // key.
    QTest::newRow("argument names keep trailing tabs")
        << QByteArray("[s]\r\nk=v\r\n") << s << QByteArray("k\t") << d << d;
    // Leading tabs, control bytes and line ends are cut from argument names, so "\t\x01s" finds
    // section s and "\r\nk" finds key k.
    QTest::newRow("argument names lose leading control bytes")
        << QByteArray("[s]\r\nk=v\r\n") << QByteArray("\t\x01s") << QByteArray("\r\nk") << d
        << QByteArray("v");

    QTest::newRow("double quotes")
        << QByteArray("[s]\r\nk= \" q \" \r\n") << s << k << d << QByteArray(" q ");
    QTest::newRow("single quotes")
        << QByteArray("[s]\r\nk='q'\r\n") << s << k << d << QByteArray("q");
    QTest::newRow("one pair only")
        << QByteArray("[s]\r\nk=\"'q'\"\r\n") << s << k << d << QByteArray("'q'");
    QTest::newRow("empty quotes") << QByteArray("[s]\r\nk=\"\"\r\n") << s << k << d
                                  << QByteArray("");
    QTest::newRow("mismatched quotes")
        << QByteArray("[s]\r\nk=\"q'\r\n") << s << k << d << QByteArray("\"q'");
    QTest::newRow("lone quote") << QByteArray("[s]\r\nk=\"\r\n") << s << k << d << QByteArray("\"");
    QTest::newRow("quote at one end")
        << QByteArray("[s]\r\nk=q\"\r\n") << s << k << d << QByteArray("q\"");

    // Double-byte characters: B0 5D holds "]", B0 41 and B0 61 differ only in a trail byte.
    QTest::newRow("trail byte is a bracket")
        << G("[癩]\r\nk=v\r\n") << G("癩") << k << d << QByteArray("v");
    QTest::newRow("trail byte is a bracket inside a name")
        << G("[癩x]\r\nk=v\r\n") << G("癩x") << k << d << QByteArray("v");
    QTest::newRow("trail bytes fold no case") << G("[s]\r\n癆=1\r\n") << s << G("癮") << d << d;
    QTest::newRow("trail bytes match exactly")
        << G("[s]\r\n癮=1\r\n癆=2\r\n") << s << G("癆") << d << QByteArray("2");
    QTest::newRow("ASCII folds beside double-byte characters")
        << G("[配置Ab]\r\n生成X=真\r\n") << G("配置aB") << G("生成x") << d << G("真");
    // A lead byte 0x81 right before CR LF does not take the CR as its trail byte, so the line
    // still ends there and x is found.
    QTest::newRow("lone lead byte before a line end")
        << QByteArray("[s]\r\nk=v\x81\r\nx=1\r\n") << s << QByteArray("x") << d << QByteArray("1");

    // The BOM bytes make the first line "\xEF\xBB\xBF[s]", which is not a section line. k then
    // sits before any section and the default comes back.
    QTest::newRow("UTF-8 BOM joins the first line")
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << s << k << d << d;
    QTest::newRow("UTF-8 BOM before a blank line")
        << QByteArray("\xEF\xBB\xBF\r\n[s]\r\nk=v\r\n") << s << k << d << QByteArray("v");

    QTest::newRow("value up to the first zero byte")
        << B("[s]\r\nk=a\0b\r\n") << s << k << d << QByteArray("a");
    QTest::newRow("zero bytes elsewhere")
        << B("\0[x]\0\r\n[s]\r\n\0=\0\r\nk=v\0") << s << k << d << QByteArray("v");

    // Values are cut to at most 10239 bytes.
    const QByteArray fits(10239, 'a');
    QTest::newRow("10239 bytes fit")
        << QByteArray("[s]\r\nk=" + fits + "\r\n") << s << k << d << fits;
    QTest::newRow("10240 bytes are cut")
        << QByteArray("[s]\r\nk=" + fits + "b") << s << k << d << fits;
    // 10238 bytes plus a two-byte character would make 10240, so the whole character goes and
    // 10238 bytes remain rather than half a character.
    QTest::newRow("cut before a split character")
        << QByteArray("[s]\r\nk=" + QByteArray(10238, 'a') + G("中") + "\r\n") << s << k << d
        << QByteArray(10238, 'a');
    // 10237 + 2 = 10239 fits, so 中 stays. The next character would pass the limit and is cut.
    QTest::newRow("character ending at the limit stays")
        << QByteArray("[s]\r\nk=" + QByteArray(10237, 'a') + G("中国")) << s << k << d
        << QByteArray(10237, 'a') + G("中");
    QTest::newRow("long default is cut") << QByteArray("") << s << k << fits + "b" << fits;
}

void TestPrivateProfile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, defaultValue);
    QFETCH(QByteArray, expected);

    // Each row writes its bytes over the shared config.ini, so rows do not depend on each other.
    writeFile(file_, file);
    std::string value = readConfigItem(file_.toStdString(), S(section), S(key), S(defaultValue));
    QCOMPARE(QByteArray::fromStdString(value), expected);
}

void TestPrivateProfile::readMissingFileGivesDefault()
{
    QFile::remove(file_);
    // The default's trailing spaces are cut here too, and the read creates no file. A missing
    // folder likewise gives the default.
    QCOMPARE(readConfigItem(file_.toStdString(), "s", "k", "d  "), std::string("d"));
    QVERIFY(!QFile::exists(file_));
    QCOMPARE(readConfigItem(dir_.filePath("none/config.ini").toStdString(), "s", "k", "d"),
        std::string("d"));
}

// Anything but a regular file under the name (or at the end of its link) counts as missing: the
// read gives the default at once, without blocking or reading without end, and a write is
// refused and leaves it as it is. Each case runs in a child that an alarm ends.
void TestPrivateProfile::onlyARegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind"); // fifo, folder or link
    QTest::addColumn<QString>("target"); // of a link
    // A writer keeps the FIFO filled with a config.ini whose values a read would take.
    QTest::addColumn<bool>("fed");
    QTest::newRow("folder") << "folder"
                            << "" << false;
    QTest::newRow("FIFO") << "fifo"
                          << "" << false;
    QTest::newRow("FIFO a writer keeps filling") << "fifo"
                                                 << "" << true;
    QTest::newRow("link to a FIFO") << "link"
                                    << "pipe" << false;
    QTest::newRow("link to /dev/zero") << "link"
                                       << "/dev/zero" << false;
    QTest::newRow("link to /dev/null") << "link"
                                       << "/dev/null" << false;
}

void TestPrivateProfile::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(bool, fed);
    // A fresh folder per row, so folderEntries before and after only shows what the read and the
    // write did to this one entry.
    QTemporaryDir folder;
    const QString path = folder.filePath("config.ini");
    if (kind == "folder")
        QVERIFY(QDir(folder.path()).mkdir("config.ini"));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    // The link target "pipe" is relative, so the link resolves to the FIFO made beside it.
    if (target == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(target)).constData(), 0644), 0);
    if (kind == "link")
        QVERIFY(QFile::link(target, path));
    const QStringList entries = folderEntries(folder.path());
    const QString before = entryKind(path);

    // The test holds the read end too, so that the writer need not wait for a reader, and takes
    // out at the end what is left: all that was written, when nothing else read from the FIFO.
    std::atomic<bool> stop{false};
    std::atomic<qint64> written{0};
    std::thread writer;
    int readEnd = -1;
    int writeEnd = -1;
    if (fed) {
        const QByteArray name = QFile::encodeName(path);
        // The read end must be opened first. A nonblocking open of a FIFO for writing fails while
        // no reader has it open, and O_NONBLOCK keeps this open from waiting for a writer.
        readEnd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writeEnd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(readEnd >= 0 && writeEnd >= 0);
        writer = std::thread([&, text = G("[配置文件]\r\n生成次数=555\r\n")] {
            while (!stop) {
                if (::write(writeEnd, text.constData(), size_t(text.size())) == text.size())
                    written += text.size();
                else
                    ::usleep(1000); // full until someone reads
            }
        });
        // Wait until at least one whole config.ini is in the FIFO, so that a read would find the
        // value 555.
        while (written == 0)
            std::this_thread::yield();
    }

    const std::string file = path.toStdString();
    const std::string section = S(G("配置文件"));
    const std::string key = S(G("生成次数"));
    // Runs in a child, so the memory cap never touches the test process. It passes only if the
    // read gives the default "d" and the write is refused. An empty string means the child passed.
    const QString failure = guardedChild::run([&] {
        return capDataMemory(256 << 20) && readConfigItem(file, section, key, "d") == "d"
            && !writeConfigItem(file, section, key, "v");
    });
    if (fed) {
        stop = true;
        writer.join();
        qint64 left = 0;
        char buffer[65536];
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            left += n;
        ::close(writeEnd);
        ::close(readEnd);
        // Everything written is still in the FIFO, which proves the child read no byte from it.
        QCOMPARE(left, qint64(written));
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The same entries with the same kind show the refused write left no new or leftover file and
    // did not replace the entry.
    QCOMPARE(folderEntries(folder.path()), entries);
    QCOMPARE(entryKind(path), before);
}

void TestPrivateProfile::emptyNamesGiveEmptyWithoutDefault_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("empty key") << QByteArray() << QByteArray("s") << QByteArray();
    // " \t\x01" trims to nothing, so it counts as an empty key, as " " does for the section.
    QTest::newRow("blank key") << QByteArray() << QByteArray("s") << QByteArray(" \t\x01");
    QTest::newRow("empty section") << QByteArray() << QByteArray(" ") << QByteArray("k");
    // Even a blank path gives an empty string, not the default.
    QTest::newRow("blank path") << QByteArray(" \r\n") << QByteArray("s") << QByteArray("k");
}

void TestPrivateProfile::emptyNamesGiveEmptyWithoutDefault()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);

    // "=v" is the key "", yet an empty name is never looked up.
    writeFile(file_, "[s]\r\n=v\r\n[]\r\nk=v\r\n");
    // QByteArray() is null and means the prepared config.ini. " \r\n" is not null and is used as
    // the path itself.
    std::string file = path.isNull() ? file_.toStdString() : S(path);
    QCOMPARE(readConfigItem(file, S(section), S(key), "d"), std::string());
}

// Each row says whether a file exists first, with which bytes, and gives the exact bytes the file
// must hold after the write.
void TestPrivateProfile::write_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray s = "s", k = "k", v = "v";
    QTest::newRow("new file") << false << QByteArray() << s << k << v
                              << QByteArray("[s]\r\nk=v\r\n");
    QTest::newRow("empty file") << true << QByteArray() << s << k << v
                                << QByteArray("[s]\r\nk=v\r\n");
    QTest::newRow("new section at the end")
        << true << QByteArray("; top\r\n[a]\r\nx=1\r\n\r\n") << s << k << v
        << QByteArray("; top\r\n[a]\r\nx=1\r\n\r\n[s]\r\nk=v\r\n");
    QTest::newRow("new section after a last line without line end")
        << true << QByteArray("[a]\r\nx=1") << s << k << v
        << QByteArray("[a]\r\nx=1\r\n[s]\r\nk=v\r\n");
    // Lines that are added always end in CR LF, even in a file that uses LF alone.
    QTest::newRow("new section after an LF") << true << QByteArray("[a]\nx=1\n") << s << k << v
                                             << QByteArray("[a]\nx=1\n[s]\r\nk=v\r\n");
    QTest::newRow("value replaced where it stands")
        << true << QByteArray("[s]\r\na=1\r\nk=old\r\nb=2\r\n[t]\r\nk=3\r\n") << s << k << v
        << QByteArray("[s]\r\na=1\r\nk=v\r\nb=2\r\n[t]\r\nk=3\r\n");
    QTest::newRow("file's spelling of the names kept")
        << true << QByteArray("[SeC]\r\nKeY=1\r\n") << QByteArray("sec") << QByteArray("key") << v
        << QByteArray("[SeC]\r\nKeY=v\r\n");
    QTest::newRow("replaced line written without blanks")
        << true << QByteArray("[s]\r\n \tk \v= \"old\" \r\nx=1\r\n") << s << k << v
        << QByteArray("[s]\r\nk=v\r\nx=1\r\n");
    QTest::newRow("replaced last line gets a line end")
        << true << QByteArray("[s]\r\nk=old") << s << k << v << QByteArray("[s]\r\nk=v\r\n");
    // A new key goes straight after the section's last key line, ahead of the comments and blank
    // lines that follow it.
    QTest::newRow("new key after the last key line")
        << true << QByteArray("[s]\r\na=1\r\n; note\r\n\r\n[t]\r\nb=2\r\n") << s << k << v
        << QByteArray("[s]\r\na=1\r\nk=v\r\n; note\r\n\r\n[t]\r\nb=2\r\n");
    // Any line that is neither blank nor a comment counts as a key line for placing the new key,
    // even one without "=".
    QTest::newRow("line without equals sign counts as a key line")
        << true << QByteArray("[s]\r\nodd\r\n\r\n") << s << k << v
        << QByteArray("[s]\r\nodd\r\nk=v\r\n\r\n");
    QTest::newRow("new key in an empty section") << true << QByteArray("[s]\r\n[t]\r\n") << s << k
                                                 << v << QByteArray("[s]\r\nk=v\r\n[t]\r\n");
    QTest::newRow("new key after a section line without line end")
        << true << QByteArray("[s]") << s << k << v << QByteArray("[s]\r\nk=v\r\n");
    QTest::newRow("new key after a key line without line end")
        << true << QByteArray("[s]\r\na=1") << s << k << v << QByteArray("[s]\r\na=1\r\nk=v\r\n");
    QTest::newRow("duplicates: first section, first key")
        << true << QByteArray("[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n") << s << k << v
        << QByteArray("[s]\r\nk=v\r\nk=2\r\n[s]\r\nk=3\r\n");
    QTest::newRow("duplicates: new key in the first section")
        << true << QByteArray("[s]\r\na=1\r\n[s]\r\nk=3\r\n") << s << k << v
        << QByteArray("[s]\r\na=1\r\nk=v\r\n[s]\r\nk=3\r\n");
    // Only the replaced line is written afresh with CR LF; all other lines keep their own line
    // ends.
    QTest::newRow("LF only: other lines keep LF")
        << true << QByteArray("[s]\na=1\nk=old\nb=2\n") << s << k << v
        << QByteArray("[s]\na=1\nk=v\r\nb=2\n");
    QTest::newRow("LF only: new key")
        << true << QByteArray("[s]\na=1\n\n") << s << k << v << QByteArray("[s]\na=1\nk=v\r\n\n");
    QTest::newRow("CR only: new key")
        << true << QByteArray("[s]\ra=1\r") << s << k << v << QByteArray("[s]\ra=1\rk=v\r\n");
    // The value is written byte for byte, with no quoting or trimming; only the read side trims
    // it.
    QTest::newRow("value written exactly")
        << true << QByteArray("[s]\r\n") << s << k << QByteArray(" \"a;b\" #c= ")
        << QByteArray("[s]\r\nk= \"a;b\" #c= \r\n");
    QTest::newRow("empty value") << true << QByteArray("[s]\r\nk=1\r\n") << s << k << QByteArray()
                                 << QByteArray("[s]\r\nk=\r\n");
    QTest::newRow("names lose spaces") << false << QByteArray() << QByteArray(" s ")
                                       << QByteArray("  k ") << v << QByteArray("[s]\r\nk=v\r\n");
    QTest::newRow("key before the first section stays")
        << true << QByteArray("k=1\r\n") << s << k << v << QByteArray("k=1\r\n[s]\r\nk=v\r\n");
    // As on reading, the BOM line is no section line, so a second [s] is appended and the first
    // stays as it was.
    QTest::newRow("UTF-8 BOM hides the first section")
        << true << QByteArray("\xEF\xBB\xBF[s]\r\nk=1\r\n") << s << k << v
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=1\r\n[s]\r\nk=v\r\n");
    QTest::newRow("trail byte is a bracket")
        << true << G("[癩x]\r\nk=1\r\n[癩]\r\nk=2\r\n") << G("癩") << k << v
        << G("[癩x]\r\nk=1\r\n[癩]\r\nk=v\r\n");
    QTest::newRow("trail bytes fold no case")
        << true << G("[s]\r\n癆=1\r\n") << s << G("癮") << v << G("[s]\r\n癆=1\r\n癮=v\r\n");
}

void TestPrivateProfile::write()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    // Removing first makes "exists" the only thing that decides whether the write finds a file.
    QFile::remove(file_);
    if (exists)
        writeFile(file_, before);
    // Only the bytes of the file count here, not what a read would make of them.
    QVERIFY(writeConfigItem(file_.toStdString(), S(section), S(key), S(value)));
    QCOMPARE(readFile(file_), after);
}

// A read trims blanks and one matching pair of quotes, so " \tv w " comes back as "v w" and "'q
// q'" as "q q".
void TestPrivateProfile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("readBack");

    QTest::newRow("plain") << QByteArray("9999") << QByteArray("9999");
    QTest::newRow("code page 936") << G("真假移动") << G("真假移动");
    QTest::newRow("blanks around") << QByteArray(" \tv w ") << QByteArray("v w");
    QTest::newRow("matching quotes") << QByteArray("'q q'") << QByteArray("q q");
    QTest::newRow("semicolon") << QByteArray("a;b") << QByteArray("a;b");
    QTest::newRow("hash") << QByteArray("#x") << QByteArray("#x");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestPrivateProfile::roundTrip()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, readBack);

    const std::string path = file_.toStdString();
    QFile::remove(file_);
    // The value goes in twice: once into a new file, once over an existing entry.
    for (const char *old : {"", "old"}) {
        QVERIFY(writeConfigItem(path, S(G("配置文件")), S(G("中最小值")), old));
        QVERIFY(writeConfigItem(path, S(G("配置文件")), S(G("中最小值")), S(value)));
        // Another key after the value keeps its line from being the file's last line.
        QVERIFY(writeConfigItem(path, S(G("配置文件")), "x", "1"));
        QCOMPARE(QByteArray::fromStdString(
                     readConfigItem(path, S(G("配置文件")), S(G("中最小值")), "default")),
            readBack);
    }
}

// Two rounds write the same seven keys into one section. The second round replaces the values in
// place, so the file keeps the first round's key order and has no duplicates.
void TestPrivateProfile::savedSettingsFile()
{
    const std::string path = file_.toStdString();
    const std::string section = S(G("配置文件"));
    const char *keys[]
        = {"自定义模式", "运营商", "中最小值", "中最大值", "后最小值", "后最大值", "生成次数"};
    QFile::remove(file_);
    for (int round = 0; round < 2; ++round) {
        const char *values[]
            = {round ? "假" : "真", "1", "1", "9999", "1", "9999", round ? "" : "100"};
        for (int i = 0; i < 7; ++i)
            QVERIFY(writeConfigItem(path, section, S(G(keys[i])), S(G(values[i]))));
    }
    QCOMPARE(readFile(file_),
        G("[配置文件]\r\n自定义模式=假\r\n运营商=1\r\n中最小值=1\r\n中最大值=9999\r\n"
          "后最小值=1\r\n后最大值=9999\r\n生成次数=\r\n"));
    // 生成次数 was written empty in the second round, and an empty value is read back as empty, not as
    // the default "100".
    QCOMPARE(readConfigItem(path, section, S(G("生成次数")), "100"), std::string());
}

void TestPrivateProfile::pathInCodePage936()
{
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("程序 目录")));
    const QString utf8Path = dir_.filePath(QStringLiteral("程序 目录/config.ini"));
    // The path is handed over as code page 936 bytes, yet the file must land under its UTF-8 name
    // on disk, which readFile(utf8Path) checks.
    const std::string path = cp936::fromUtf8(utf8Path.toStdString());
    QVERIFY(writeConfigItem(path, "s", "k", "v"));
    QCOMPARE(readFile(utf8Path), QByteArray("[s]\r\nk=v\r\n"));
    QCOMPARE(readConfigItem(path, "s", "k", "d"), std::string("v"));
}

void TestPrivateProfile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("path under a regular file") << "under a file";
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("name too long") << "long name";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("empty path") << "empty";
}

void TestPrivateProfile::failedWriteKeepsOldFile()
{
    QFETCH(QString, kind);

    QTemporaryDir scratch;
    const QByteArray old = "[s]\r\nk=old\r\n";
    QString path;
    QString watched; // a file whose bytes must stay as they were
    if (kind == "missing folder") {
        path = scratch.filePath("none/config.ini");
    } else if (kind == "under a file") {
        watched = scratch.filePath("plain");
        writeFile(watched, old);
        path = watched + "/config.ini";
    } else if (kind == "folder") {
        path = scratch.filePath("sub");
        QVERIFY(QDir(scratch.path()).mkdir("sub"));
    } else if (kind == "long name") {
        // 256 bytes is longer than the 255-byte name limit of common Linux file systems.
        path = scratch.filePath(QString(256, QLatin1Char('c')));
    } else if (kind == "read-only") {
        watched = scratch.filePath("config.ini");
        writeFile(watched, old);
        path = watched;
        // Mode 0444 leaves the file readable but refuses opening it for writing.
        QVERIFY(::chmod(QFile::encodeName(watched).constData(), 0444) == 0);
    }

    QVERIFY(!writeConfigItem(path.toStdString(), "s", "k", "new"));
    if (!watched.isEmpty())
        QCOMPARE(readFile(watched), old);
    // No entries remain where nothing existed, and only the watched file or folder remains
    // elsewhere: a failed write leaves no temporary or partial file behind.
    QCOMPARE(folderEntries(scratch.path()).size(),
        kind == "missing folder" || kind == "long name" || kind == "empty" ? 0 : 1);
    if (kind == "folder")
        QVERIFY(QFileInfo(path).isDir());
}

// No QApplication is needed, since only files and processes are used.
QTEST_APPLESS_MAIN(TestPrivateProfile)
#include "test_private_profile.moc"
