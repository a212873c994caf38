// config.ini beside a program whose folder is named with characters code page 936 lacks: loaded,
// saved at exactly that place, and a look-alike folder with "?" in their place left alone. A
// program whose folder cannot be found loads the defaults and saves nowhere.
#include "platform/cp936.h"
#include "platform/file_name.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using testFiles::readFile;
using testFiles::writeFile;

namespace {

QByteArray countEntry(const char *value)
{
    return QByteArray::fromStdString(cp936::fromUtf8("[配置文件]\r\n生成次数=")) + value + "\r\n";
}

// A chain of folders below a folder, deeper together than a path may be long, made and taken
// apart one level at a time since no path names the bottom.
class DeepFolder {
public:
    explicit DeepFolder(const QString &top)
    {
        levels_.push_back(::open(QFile::encodeName(top).constData(), O_PATH | O_DIRECTORY));
        const std::string name(200, 'd');
        for (int i = 0; levels_.back() >= 0 && i * (name.size() + 1) <= PATH_MAX; ++i) {
            ::mkdirat(levels_.back(), name.c_str(), 0755);
            levels_.push_back(::openat(levels_.back(), name.c_str(), O_PATH | O_DIRECTORY));
        }
    }
    ~DeepFolder()
    {
        const std::string name(200, 'd');
        for (const char *file : {"settings_child", "config.ini"})
            ::unlinkat(bottom(), file, 0);
        for (size_t i = levels_.size() - 1; i > 0; --i) {
            ::close(levels_[i]);
            ::unlinkat(levels_[i - 1], name.c_str(), AT_REMOVEDIR);
        }
        ::close(levels_[0]);
    }
    int bottom() const { return levels_.back(); }
    bool made() const { return levels_.size() > 1 && bottom() >= 0; }

    bool write(const char *name, const QByteArray &bytes, mode_t mode) const
    {
        const int fd = ::openat(bottom(), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        const bool written
            = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
        return ::close(fd) == 0 && written;
    }
    QByteArray read(const char *name) const
    {
        const int fd = ::openat(bottom(), name, O_RDONLY | O_CLOEXEC);
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle))
            return "<missing>";
        return file.readAll();
    }

private:
    std::vector<int> levels_;
};

} // namespace

class TestSettingsFolder : public QObject {
    Q_OBJECT
private slots:
    void loadAndSave_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("lookAlike"); // what the name became in code page 936 alone
        QTest::newRow("code page 936") << "程序 目录"
                                       << "";
        QTest::newRow("outside code page 936") << "jörg 문서"
                                               << "j?rg ??";
        QTest::newRow("emoji") << "😀 ß"
                               << "? ?";
    }
    void loadAndSave()
    {
        QFETCH(QString, folder);
        QFETCH(QString, lookAlike);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(folder));
        const QString program = scratch.filePath(folder + "/settings_child");
        QVERIFY(QFile::copy(QStringLiteral(SETTINGS_CHILD), program));
        writeFile(scratch.filePath(folder + "/config.ini"), countEntry("777"));
        if (!lookAlike.isEmpty()) {
            QVERIFY(QDir(scratch.path()).mkpath(lookAlike));
            writeFile(scratch.filePath(lookAlike + "/config.ini"), countEntry("555"));
        }

        QProcess child;
        child.start(program, {QStringLiteral("4321")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);

        const QList<QByteArray> out = child.readAllStandardOutput().split('\n');
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0], QByteArray("777"));
        const std::string onDisk
            = QFile::encodeName(QDir(scratch.filePath(folder)).absolutePath()).toStdString();
        QCOMPARE(out[1], QByteArray::fromStdString(fromFileSystemName(onDisk)));
        QCOMPARE(readFile(scratch.filePath(folder + "/config.ini")), countEntry("4321"));
        if (!lookAlike.isEmpty())
            QCOMPARE(readFile(scratch.filePath(lookAlike + "/config.ini")), countEntry("555"));
    }

    // Run from a folder whose path is too long for the system to tell, the program loads the
    // defaults and saves nowhere: neither into its working folder nor beside itself.
    void programDeeperThanAPath()
    {
        QTemporaryDir scratch;
        writeFile(scratch.filePath("config.ini"), countEntry("555"));
        DeepFolder deep(scratch.path());
        QVERIFY(deep.made());
        QFile program(QStringLiteral(SETTINGS_CHILD));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(deep.write("settings_child", program.readAll(), 0755));
        QVERIFY(deep.write("config.ini", countEntry("777"), 0644));
        const QStringList before = testFiles::folderEntries(scratch.path());

        int out[2];
        QCOMPARE(::pipe(out), 0);
        const QByteArray workingFolder = QFile::encodeName(scratch.path());
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::alarm(30); // stays set across the exec: a child that hangs is ended
            char name[] = "settings_child";
            char count[] = "4321";
            char *argv[] = {name, count, nullptr};
            if (::chdir(workingFolder.constData()) == 0)
                ::execveat(deep.bottom(), name, argv, environ, 0);
            ::_exit(127);
        }
        ::close(out[1]);
        QFile pipe;
        QVERIFY(pipe.open(out[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
        const QByteArray printed = pipe.readAll();
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status), "the child did not end by itself");

        QCOMPARE(printed, QByteArray("100\n<none>"));
        QCOMPARE(WEXITSTATUS(status), 1); // not saved
        QCOMPARE(readFile(scratch.filePath("config.ini")), countEntry("555"));
        QCOMPARE(testFiles::folderEntries(scratch.path()), before);
        QCOMPARE(deep.read("config.ini"), countEntry("777"));
    }
};

QTEST_APPLESS_MAIN(TestSettingsFolder)
#include "test_settings_folder.moc"
