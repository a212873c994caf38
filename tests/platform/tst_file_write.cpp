#include "platform/cp936.h"
#include "platform/file_write.h"
#include "support/test_files.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using testFiles::folderEntries;
using testFiles::readFile;
using testFiles::writeFile;

namespace {

int writeCalls = 0;

ssize_t diskFull(int, const void *, std::size_t)
{
    errno = ENOSPC;
    return -1;
}

// Takes part of the first chunk, then the disk is full.
ssize_t diskFullAfterSomeBytes(int fd, const void *data, std::size_t size)
{
    if (writeCalls++ == 0)
        return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}

ssize_t interruptedOnce(int fd, const void *data, std::size_t size)
{
    if (writeCalls++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, size < 3 ? size : 3);
}

struct WriteFunctionGuard {
    explicit WriteFunctionGuard(FileWriteFunction f)
    {
        writeCalls = 0;
        setFileWriteFunction(f);
    }
    ~WriteFunctionGuard() { setFileWriteFunction(nullptr); }
};

} // namespace

class TestFileWrite : public QObject {
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void failureLeavesEverythingAsItWas_data();
    void failureLeavesEverythingAsItWas();
    void keepsThePermissionsOfTheReplacedFile();
    void readOnlyFileIsNotReplaced();
};

void TestFileWrite::writes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("oldContent"); // empty: no file before
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("writeFunction"); // 0 system call, 1 interrupted and short writes

    const QByteArray lines("001        13412345678\r\n002        18900010002\r\n");
    QTest::newRow("new file") << "out.txt" << QByteArray() << lines << 0;
    QTest::newRow("replace longer file") << "out.txt" << QByteArray(5000, 'x') << lines << 0;
    QTest::newRow("zero bytes empty an existing file") << "out.txt" << lines << QByteArray() << 0;
    QTest::newRow("zero bytes new file") << "out.txt" << QByteArray() << QByteArray() << 0;
    QTest::newRow("code page 936 name")
        << QStringLiteral("导出结果.txt") << QByteArray() << lines << 0;
    QTest::newRow("interrupted and short writes") << "out.txt" << QByteArray("old") << lines << 1;
}

void TestFileWrite::writes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, oldContent);
    QFETCH(QByteArray, bytes);
    QFETCH(int, writeFunction);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (!oldContent.isEmpty())
        writeFile(path, oldContent);

    WriteFunctionGuard guard(writeFunction == 1 ? interruptedOnce : nullptr);
    const std::string target = cp936::fromUtf8(path.toStdString());
    QVERIFY(writeBytesToFile(target, std::string_view(bytes.constData(), bytes.size())));
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(folderEntries(dir.path()), QStringList{name});
}

void TestFileWrite::failureLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder; "" for an empty name
    QTest::addColumn<int>("writeFunction"); // 0 system call, 1 disk full, 2 full after some bytes

    QTest::newRow("empty name") << QString() << 0;
    QTest::newRow("missing folder") << "gone/out.txt" << 0;
    QTest::newRow("path under a regular file") << "old.txt/out.txt" << 0;
    QTest::newRow("target is a folder") << "folder" << 0;
    QTest::newRow("disk full") << "old.txt" << 1;
    QTest::newRow("disk full after some bytes") << "old.txt" << 2;
    QTest::newRow("disk full, new file") << "new.txt" << 1;
}

void TestFileWrite::failureLeavesEverythingAsItWas()
{
    QFETCH(QString, target);
    QFETCH(int, writeFunction);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldContent("001        13412345678\r\n");
    writeFile(dir.filePath("old.txt"), oldContent);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QStringList before = folderEntries(dir.path());

    const FileWriteFunction functions[] = {nullptr, diskFull, diskFullAfterSomeBytes};
    WriteFunctionGuard guard(functions[writeFunction]);
    const std::string path
        = target.isEmpty() ? std::string() : cp936::fromUtf8(dir.filePath(target).toStdString());
    const QByteArray bytes(100000, 'n');
    QVERIFY(!writeBytesToFile(path, std::string_view(bytes.constData(), bytes.size())));

    QCOMPARE(folderEntries(dir.path()), before);
    QCOMPARE(readFile(dir.filePath("old.txt")), oldContent);
    QVERIFY(folderEntries(dir.filePath("folder")).isEmpty());
}

void TestFileWrite::keepsThePermissionsOfTheReplacedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("config.ini");
    writeFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

    QVERIFY(writeBytesToFile(path.toStdString(), "new"));
    struct stat st { };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(readFile(path), QByteArray("new"));
}

void TestFileWrite::readOnlyFileIsNotReplaced()
{
    if (::geteuid() == 0)
        QSKIP("the superuser may write any file");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("locked.txt");
    writeFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

    QVERIFY(!writeBytesToFile(path.toStdString(), "new"));
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(folderEntries(dir.path()), QStringList{"locked.txt"});
}

QTEST_APPLESS_MAIN(TestFileWrite)
#include "tst_file_write.moc"
