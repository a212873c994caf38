#include "platform/out_of_memory.h"

#include "platform/fatal.h"

#include <sys/mman.h>

#include <atomic>
#include <exception>
#include <new>

namespace {

// Enough for the fatal message box of the window toolkit, counted against an address-space
// limit and the commit limit, but never touched, so it costs no physical memory.
constexpr std::size_t kReserveBytes = 32u << 20;

std::atomic<void *> reserve{nullptr};
std::terminate_handler previousTerminate = nullptr;

// A std::bad_alloc that no caller handled: one raised past the program's allocation hooks
// (an array length beyond the address space, a size check inside a library), so the requested
// byte count is not known and shows as 0.
[[noreturn]] void terminateOnBadAlloc()
{
    if (std::exception_ptr pending = std::current_exception()) {
        try {
            std::rethrow_exception(pending);
        } catch (const std::bad_alloc &) {
            fatalOutOfMemory(0);
        } catch (...) {
        }
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

} // namespace

void initOutOfMemoryReport()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    void *block = ::mmap(
        nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED)
        reserve.store(block);
    previousTerminate = std::set_terminate(terminateOnBadAlloc);
}

void releaseEmergencyReserve()
{
    if (void *block = reserve.exchange(nullptr))
        ::munmap(block, kReserveBytes);
}
