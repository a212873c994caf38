/*
 * Builds the fatal and out-of-memory texts in code page 936 and ends the process with _exit(-1),
 * through the installed reporter or by writing UTF-8 to standard error. Each fatal path first
 * calls beginFatalReport, which lets only one thread report: a nested fatal error on that thread
 * exits at once, and other threads block. Exit routines are dropped and the emergency reserve is
 * released before any text is built.
 */
#include "platform/fatal.h"

#include "platform/cp936.h"
#include "platform/exit_list.h"
#include "platform/out_of_memory.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {
FatalReporter fatalReporter = nullptr;
// Zero means no report is under way; otherwise it holds the kernel id of the reporting thread.
std::atomic<long> reportingThread{0};

void writeToStandardError(const std::string &text)
{
    std::string utf8 = cp936::toUtf8(text);
    const char *p = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        // An error or a zero-byte write ends the output, since nothing else is left to report it.
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Claims the report for this thread and frees what the report may need; allocates nothing.
void beginFatalReport()
{
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    if (!reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self)
            ::_exit(-1);
        // Waits for the reporting thread's _exit to end the process.
        for (;;)
            ::pause();
    }
    discardExitRoutines();
    releaseEmergencyReserve();
}

[[noreturn]] void reportAndEnd(const std::string &message)
{
    std::string text = fatalErrorText(message);
    if (fatalReporter)
        fatalReporter(text);
    else
        writeToStandardError(text);
    ::_exit(-1);
}
} // namespace

std::string fatalErrorText(const std::string &message)
{
    return cp936::fromUtf8("运行时出错!\r\n\r\n错误信息：") + message + "\r\n";
}

std::string outOfMemoryMessage(std::size_t bytes)
{
    return cp936::fromUtf8("分配 ") + std::to_string(bytes) + cp936::fromUtf8(" 字节内存失败!");
}

void setFatalReporter(FatalReporter reporter)
{
    fatalReporter = reporter;
}

void fatalError(const std::string &message)
{
    beginFatalReport();
    reportAndEnd(message);
}

void fatalOutOfMemory(std::size_t bytes)
{
    beginFatalReport();
    reportAndEnd(outOfMemoryMessage(bytes));
}
