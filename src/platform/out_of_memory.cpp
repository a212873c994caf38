#include "platform/out_of_memory.h"

#include "platform/fatal.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <exception>
#include <new>

namespace {

// Enough for the fatal message box of the window toolkit, counted against an address-space
// limit and the commit limit, but never touched, so it costs no physical memory.
constexpr std::size_t kReserveBytes = 32u << 20;

// Qt's threads (X events, D-Bus, painting, the file dialog's folder reader) need far less.
constexpr std::size_t kThreadStackBytes = 1u << 20;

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

void limitAddressSpaceReserves()
{
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t stackBytes = 0;
    if (::pthread_attr_getstacksize(&attributes, &stackBytes) == 0 && stackBytes > kThreadStackBytes
        && ::pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}
