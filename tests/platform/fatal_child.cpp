// Child process of tst_platform_fatal: registers an exit routine and an atexit handler that each
// create a marker file in the given folder, then ends as told.
#include "platform/exit_list.h"
#include "platform/fatal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string folder;

void touch(const char *name)
{
    int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        ::close(fd);
}

void markExitRoutine()
{
    touch("exit-routine");
}

void markAtexit()
{
    touch("atexit");
}

void reportWithPrefix(const std::string &text)
{
    const std::string out = "reported:" + text;
    (void)!::write(STDERR_FILENO, out.data(), out.size());
}

// "载入启动窗口失败" in code page 936.
const char kLoadFailed[] = "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    folder = argv[2];
    registerExitRoutine(markExitRoutine);
    std::atexit(markAtexit);
    const std::string ending = argv[1];
    if (ending == "message")
        fatalError(kLoadFailed);
    if (ending == "out-of-memory")
        fatalOutOfMemory(40);
    if (ending == "reporter") {
        setFatalReporter(reportWithPrefix);
        fatalError(kLoadFailed);
    }
    runExitRoutines();
    return 0;
}
