// Child process of tst_platform_fatal, linked with the allocation hooks like the program: registers
// an exit routine and an atexit handler that each create a marker file in the given folder, then
// ends as told.
#include "platform/exit_list.h"
#include "platform/fatal.h"
#include "platform/out_of_memory.h"
#include "support/address_limit.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

namespace {

std::string folder;
// Where blocks are kept, so that no allocation can be left out.
void *volatile keptBlock = nullptr;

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

// Needs memory of its own, as the message box does.
void reportWithAllocation(const std::string &text)
{
    keptBlock = ::operator new(8 << 20);
    reportWithPrefix(text);
}

// "载入启动窗口失败" in code page 936.
const char kLoadFailed[] = "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";

constexpr std::size_t kHuge = std::size_t(1) << 62;

template <typename T> void keep(T *block)
{
    if (block)
        std::exit(3);
}

// Makes a block with each allocation function, asks the allocator each C block's size and frees
// it; then ends normally.
void useEveryAllocationFunction()
{
    void *aligned = nullptr;
    if (::posix_memalign(&aligned, 64, 100) != 0)
        std::exit(3);
    void *const blocks[] = {std::malloc(100), std::calloc(10, 10),
        std::realloc(std::malloc(10), 100), std::aligned_alloc(64, 128), aligned,
        ::strdup("0123456789012345678901234567890123456789012345678901234567890123456789"
                 "012345678901234567890123456789")};
    for (void *block : blocks) {
        if (!block || ::malloc_usable_size(block) < 100)
            std::exit(3);
        std::free(block);
    }
    delete new std::string(100, 'x');
    struct alignas(64) Aligned {
        char bytes[100];
    };
    delete new Aligned();
}

// Fills the address space left under the limit with small blocks until one cannot be had.
void exhaustAddressSpace()
{
    if (!addressLimit::limitToCurrentPlus(64 << 20))
        std::exit(4);
    for (;;)
        keptBlock = ::operator new(65536);
}

const std::map<std::string, void (*)()> endings = {
    {"message", [] { fatalError(kLoadFailed); }},
    {"out-of-memory", [] { fatalOutOfMemory(40); }},
    {"reporter",
        [] {
            setFatalReporter(reportWithPrefix);
            fatalError(kLoadFailed);
        }},
    {"new", [] { keep(::operator new(kHuge)); }},
    {"new[]", [] { keep(::operator new[](kHuge + 1)); }},
    {"aligned new", [] { keep(::operator new(kHuge + 2, std::align_val_t(64))); }},
    {"malloc", [] { keep(std::malloc(kHuge + 3)); }},
    {"calloc", [] { keep(std::calloc(kHuge + 4, 1)); }},
    {"realloc", [] { keep(std::realloc(std::malloc(16), kHuge + 5)); }},
    {"every allocation function", useEveryAllocationFunction},
    {"nothrow new",
        [] {
            if (::operator new(kHuge, std::nothrow) || ::operator new[](kHuge, std::nothrow))
                std::exit(3);
            runExitRoutines();
            std::exit(0);
        }},
    {"unhandled bad_alloc", [] { throw std::bad_alloc(); }},
    {"reserve for the report",
        [] {
            setFatalReporter(reportWithAllocation);
            exhaustAddressSpace();
        }},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    initOutOfMemoryReport();
    folder = argv[2];
    registerExitRoutine(markExitRoutine);
    std::atexit(markAtexit);
    const auto ending = endings.find(argv[1]);
    if (ending != endings.end())
        ending->second();
    runExitRoutines();
    return 0;
}
