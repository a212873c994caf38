#include "platform/fatal.h"

#include "platform/cp936.h"
#include "platform/exit_list.h"

#include <unistd.h>

namespace {
FatalReporter fatalReporter = nullptr;

void writeToStandardError(const std::string &text)
{
    std::string utf8 = cp936::toUtf8(text);
    const char *p = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}
} // namespace

std::string fatalErrorText(const std::string &message)
{
    return cp936::fromUtf8("运行时出错!\r\n\r\n错误信息：") + message + "\r\n";
}

void setFatalReporter(FatalReporter reporter)
{
    fatalReporter = reporter;
}

void fatalError(const std::string &message)
{
    std::string text = fatalErrorText(message);
    discardExitRoutines();
    if (fatalReporter)
        fatalReporter(text);
    else
        writeToStandardError(text);
    ::_exit(-1);
}

void fatalOutOfMemory(long long bytes)
{
    fatalError(
        cp936::fromUtf8("分配 ") + std::to_string(bytes) + cp936::fromUtf8(" 字节内存失败!"));
}
