/*
 * Checks how the program ends on fatal errors. fatalErrorText must build the code page 936 report
 * from its head bytes, the message and CRLF. processEnd runs a helper program in a forked child
 * for each named ending, then compares its exit status, its standard error, and whether the marker
 * files "exit-routine" and "atexit" appear in a temporary folder. runChild does the pipe, fork,
 * exec and capture for every case. Rows that need a hooked C allocator or an address-space limit
 * are skipped when the build cannot provide them. allocatorFunctionsAgree runs one ending under
 * each environment that allocators::addRows supplies.
 */
#include "platform/cp936.h"
#include "platform/fatal.h"
#include "support/address_limit.h"
#include "support/allocators.h"

#include <QtTest>

#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// "运行时出错!\r\n\r\n错误信息：" in code page 936.
const QByteArray kHead = QByteArray::fromHex("d4cbd0d0cab1b3f6b4ed210d0a0d0ab4edcef3d0c5cfa2a3ba");
// "载入启动窗口失败"
const QByteArray kLoadFailed = QByteArray::fromHex("d4d8c8ebc6f4b6afb4b0bfdacaa7b0dc");

struct ChildResult {
    // Stays -1 when the pipe cannot be made, when waitpid fails, or when the child did not exit
    // normally, for example when a signal killed it.
    int exitStatus = -1;
    QByteArray standardError;
};

// Runs the helper program with the ending, capturing its standard error. environment: NAME=value
// settings added to the helper's.
ChildResult runChild(
    const QByteArray &ending, const QByteArray &folder, const QStringList &environment = {})
{
    // The settings are converted before the fork and kept alive in this vector, because putenv
    // stores the pointer it is given, not a copy.
    std::vector<QByteArray> settings;
    for (const QString &setting : environment)
        settings.push_back(setting.toLocal8Bit());
    ChildResult result;
    int pipeFds[2];
    // If the pipe fails, nothing is started, and the result has status -1 and no output.
    if (::pipe(pipeFds) != 0)
        return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Under AddressSanitizer a request it cannot serve gives nullptr, as the C library's does,
        // and its warning about that goes to a file in the folder, not to standard error.
        const char *sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(sanitizerOptions ? sanitizerOptions : "")
            + ":allocator_may_return_null=1:log_path=" + folder.toStdString() + "/sanitizer";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        for (QByteArray &setting : settings)
            ::putenv(setting.data());
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // argv holds the ending and the folder. execv returns only on failure, and then _exit(127)
        // ends the child without running exit handlers or flushing stdio buffers copied from the
        // parent.
        char *args[]
            = {const_cast<char *>(FATAL_CHILD_PATH), const_cast<char *>(ending.constData()),
                const_cast<char *>(folder.constData()), nullptr};
        ::execv(FATAL_CHILD_PATH, args);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    // All output is read before waitpid, so a child that writes more than the pipe holds cannot
    // block. End of file comes only because the parent closed its own copy of the write end above.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.standardError.append(buffer, static_cast<int>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // Only a normal exit sets the status; a child killed by a signal keeps -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

// The whole report on standard error for "分配 <bytes> 字节内存失败!".
QByteArray outOfMemoryReport(const char *bytes)
{
    // For example, "40" gives "运行时出错!\r\n\r\n错误信息：分配 40 字节内存失败!\r\n" as UTF-8, the form these rows
    // expect on standard error.
    return QString::fromUtf8("运行时出错!\r\n\r\n错误信息：分配 %1 字节内存失败!\r\n")
        .arg(QLatin1String(bytes))
        .toUtf8();
}

// What a child ending needs of the build.
enum class Needs { Nothing, HookedCAllocator, AddressLimit };

} // namespace

Q_DECLARE_METATYPE(Needs)

class TestFatal : public QObject {
    Q_OBJECT

private slots:
    void fatalErrorText_data();
    void fatalErrorText();
    void processEnd_data();
    void processEnd();
    void allocatorFunctionsAgree_data();
    void allocatorFunctionsAgree();
};

void TestFatal::fatalErrorText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("load failed") << kLoadFailed << kHead + kLoadFailed + "\r\n";
    // An empty message still gives the whole head, followed by CRLF.
    QTest::newRow("empty message") << QByteArray() << kHead + "\r\n";
}

void TestFatal::fatalErrorText()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    // The bytes are compared as spaced hex, so a mismatch shows byte by byte.
    QCOMPARE(QByteArray::fromStdString(::fatalErrorText(message.toStdString())).toHex(' '),
        expected.toHex(' '));
}

void TestFatal::processEnd_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<bool>("routinesRun");
    QTest::addColumn<Needs>("needs");

    const QByteArray loadText = kHead + kLoadFailed + "\r\n";
    // A fatal error exits with 255 and runs no exit routines. Standard error gets the report as
    // UTF-8, not the code page 936 bytes that fatalErrorText returns.
    QTest::newRow("fatal error to stderr")
        << QByteArray("message") << 255
        << QString::fromUtf8("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n").toUtf8() << false
        << Needs::Nothing;
    QTest::newRow("out of memory")
        << QByteArray("out-of-memory") << 255 << outOfMemoryReport("40") << false << Needs::Nothing;
    // A reporter receives the code page 936 bytes themselves, after the "reported:" prefix.
    QTest::newRow("reporter gets the code page 936 text")
        << QByteArray("reporter") << 255 << QByteArray("reported:") + loadText << false
        << Needs::Nothing;
    // A normal end prints nothing and exits with 0. Both marker files must appear.
    QTest::newRow("normal end runs them")
        << QByteArray("normal") << 0 << QByteArray() << true << Needs::Nothing;

    // A failed allocation reports the whole requested byte count, also above 2^31.
    QTest::newRow("operator new") << QByteArray("new") << 255
                                  << outOfMemoryReport("4611686018427387904") << false
                                  << Needs::Nothing;
    // Each row asks for 2^62 = 4611686018427387904 plus its own offset: new 0, new[] 1, aligned
    // new 2, up to realloc 5. A report therefore shows the size requested by its own function.
    QTest::newRow("operator new[]")
        << QByteArray("new[]") << 255 << outOfMemoryReport("4611686018427387905") << false
        << Needs::Nothing;
    QTest::newRow("aligned operator new")
        << QByteArray("aligned new") << 255 << outOfMemoryReport("4611686018427387906") << false
        << Needs::Nothing;
    QTest::newRow("malloc") << QByteArray("malloc") << 255
                            << outOfMemoryReport("4611686018427387907") << false
                            << Needs::HookedCAllocator;
    QTest::newRow("calloc") << QByteArray("calloc") << 255
                            << outOfMemoryReport("4611686018427387908") << false
                            << Needs::HookedCAllocator;
    QTest::newRow("realloc") << QByteArray("realloc") << 255
                             << outOfMemoryReport("4611686018427387909") << false
                             << Needs::HookedCAllocator;
    // Failure of the nothrow form is no fatal error: the child carries on and ends normally.
    QTest::newRow("nothrow new gives nullptr")
        << QByteArray("nothrow new") << 0 << QByteArray() << true << Needs::Nothing;
    // An uncaught bad_alloc carries no size, so the report says 0 bytes.
    QTest::newRow("unhandled bad_alloc, size unknown")
        << QByteArray("unhandled bad_alloc") << 255 << outOfMemoryReport("0") << false
        << Needs::Nothing;
    // The expected message is built with the same outOfMemoryMessage for a 65536-byte request, and
    // it must reach the reporter even under the address-space limit.
    QTest::newRow("the reporter has memory when none is left")
        << QByteArray("reserve for the report") << 255
        << QByteArray("reported:") + kHead + QByteArray::fromStdString(outOfMemoryMessage(65536))
            + "\r\n"
        << false << Needs::AddressLimit;
}

void TestFatal::processEnd()
{
    QFETCH(QByteArray, ending);
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, standardError);
    QFETCH(bool, routinesRun);
    QFETCH(Needs, needs);
    // Rows that need nothing always run. The others need addressLimit::kWorks, and the skip reason
    // depends on which need it is.
    if (needs != Needs::Nothing && !addressLimit::kWorks)
        QSKIP(needs == Needs::AddressLimit
                ? addressLimit::kSkipReason
                : "AddressSanitizer owns the C allocator, so the program does not hook it");

    // The child writes its marker files, and any sanitizer log, into this folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ChildResult child = runChild(ending, QFile::encodeName(dir.path()));
    QCOMPARE(child.exitStatus, exitStatus);
    QCOMPARE(child.standardError, standardError);
    QCOMPARE(QFile::exists(dir.filePath("exit-routine")), routinesRun);
    QCOMPARE(QFile::exists(dir.filePath("atexit")), routinesRun);
}

void TestFatal::allocatorFunctionsAgree_data()
{
    allocators::addRows();
}

// Whatever allocator comes after the hooks, each block is made, measured and freed by that one.
void TestFatal::allocatorFunctionsAgree()
{
    QFETCH(QStringList, environment);
    // Rows with an empty environment always run. Rows that preload another allocator run only when
    // preloading works here.
    if (!allocators::kPreloadWorks && !environment.isEmpty())
        QSKIP(allocators::kPreloadSkipReason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ChildResult child
        = runChild("every allocation function", QFile::encodeName(dir.path()), environment);
    QCOMPARE(child.standardError, QByteArray());
    QCOMPARE(child.exitStatus, 0);
    QVERIFY(QFile::exists(dir.filePath("exit-routine")));
}

QTEST_APPLESS_MAIN(TestFatal)
#include "tst_fatal.moc"
