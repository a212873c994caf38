// Linked into the program itself: every allocation that fails ends the program with the fatal
// out-of-memory error and the requested byte count. This covers the global operator new in all
// its throwing forms and, outside AddressSanitizer builds (where the sanitizer owns the C
// allocator), malloc, calloc and realloc, through which Qt and the C library allocate. The
// nothrow forms of operator new keep their promise and give nullptr to a caller that has a way
// around the failure.
//
// The hooks allocate nothing themselves: each hands the request on to the allocator that comes
// next in the process's search order, the C library's or one loaded ahead of it (a preloaded
// allocator, a memory profiler, the C library's checking allocator). free goes the same way, and
// what is not hooked here (the aligned forms, malloc_usable_size) reaches that allocator directly,
// so every block is made, resized and freed by one allocator.
#include "platform/address_sanitizer.h"
#include "platform/fatal.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if !PHONEGEN_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <link.h>
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <cstring>

// The C library's own allocator, for a process in which the next allocator cannot be looked up.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void __libc_free(void *block);
}

namespace {

struct NextAllocator {
    void *(*malloc)(std::size_t);
    void *(*calloc)(std::size_t, std::size_t);
    void *(*realloc)(void *, std::size_t);
    void (*free)(void *);
};

NextAllocator nextAllocator;

enum LookUp { NotBegun, UnderWay, Done };
std::atomic<int> lookUp{NotBegun};
// True on the thread that looks the allocator up, while it does: the look-up itself may allocate.
// Initial-exec, so that reaching it allocates nothing.
thread_local bool lookingUpHere __attribute__((tls_model("initial-exec"))) = false;

// What is allocated while the next allocator is being looked up: a few small blocks, each after
// a header with its size, never reused. Freeing one does nothing.
constexpr std::size_t kEarlyAlign = alignof(std::max_align_t);
alignas(kEarlyAlign) unsigned char earlyArena[64 << 10];
std::atomic<std::size_t> earlyUsed{0};

void *earlyAllocate(std::size_t size) noexcept
{
    if (size > sizeof earlyArena)
        return nullptr;
    const std::size_t need = kEarlyAlign + (size + kEarlyAlign - 1) / kEarlyAlign * kEarlyAlign;
    std::size_t used = earlyUsed.load();
    do {
        if (need > sizeof earlyArena - used)
            return nullptr;
    } while (!earlyUsed.compare_exchange_weak(used, used + need));
    std::memcpy(earlyArena + used, &size, sizeof size);
    return earlyArena + used + kEarlyAlign;
}

bool isEarlyBlock(const void *block) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto arena = reinterpret_cast<std::uintptr_t>(earlyArena);
    return address >= arena && address < arena + sizeof earlyArena;
}

std::size_t earlyBlockSize(const void *block) noexcept
{
    std::size_t size;
    std::memcpy(&size, static_cast<const unsigned char *>(block) - kEarlyAlign, sizeof size);
    return size;
}

// The version under which the C library has defined its allocator functions since its first
// release on this architecture. The C library's checking allocator (libc_malloc_debug) defines them
// under this version only, as non-default symbols, which dlsym without a version passes over.
#if defined(__x86_64__) && defined(__LP64__)
#define BASE_VERSION "GLIBC_2.2.5"
#elif defined(__x86_64__)
#define BASE_VERSION "GLIBC_2.16"
#elif defined(__aarch64__) || (defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#define BASE_VERSION "GLIBC_2.17"
#elif defined(__arm__)
#define BASE_VERSION "GLIBC_2.4"
#elif defined(__s390x__)
#define BASE_VERSION "GLIBC_2.2"
#elif defined(__riscv) && __riscv_xlen == 64
#define BASE_VERSION "GLIBC_2.27"
#elif defined(__loongarch64)
#define BASE_VERSION "GLIBC_2.36"
#elif defined(__i386__) || defined(__mips__)
#define BASE_VERSION "GLIBC_2.0"
#endif

void *lookUpBaseVersion([[maybe_unused]] const char *name) noexcept
{
#ifdef BASE_VERSION
    return ::dlvsym(RTLD_NEXT, name, BASE_VERSION);
#else
    return nullptr;
#endif
}

link_map *objectHolding(const void *address) noexcept
{
    Dl_info info;
    link_map *object = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void **>(&object), RTLD_DL_LINKMAP))
        return nullptr;
    return object;
}

// The definition of name that the loader would bind a library's reference to, were the program's
// own not in the way: the first one after the program in the search order, be it unversioned
// (a preloaded allocator) or of the base version (the C library, its checking allocator).
template <typename Function> Function lookUpNext(const char *name, Function fallback) noexcept
{
    void *plain = ::dlsym(RTLD_NEXT, name);
    void *versioned = lookUpBaseVersion(name);
    void *found = plain ? plain : versioned;
    if (plain && versioned && plain != versioned) {
        const link_map *plainObject = objectHolding(plain);
        const link_map *versionedObject = objectHolding(versioned);
        // From the program on: the hooks are part of it.
        for (const link_map *object = objectHolding(earlyArena); object; object = object->l_next) {
            if (object == versionedObject) {
                found = versioned;
                break;
            }
            if (object == plainObject)
                break;
        }
    }
    return found ? reinterpret_cast<Function>(found) : fallback;
}

// The next allocator, or nullptr on the thread that is looking it up. Another thread that asks
// meanwhile waits for the look-up.
const NextAllocator *next() noexcept
{
    if (lookUp.load(std::memory_order_acquire) == Done)
        return &nextAllocator;
    if (lookingUpHere)
        return nullptr;
    int expected = NotBegun;
    if (lookUp.compare_exchange_strong(expected, UnderWay, std::memory_order_acq_rel)) {
        lookingUpHere = true;
        nextAllocator.malloc = lookUpNext("malloc", &__libc_malloc);
        nextAllocator.calloc = lookUpNext("calloc", &__libc_calloc);
        nextAllocator.realloc = lookUpNext("realloc", &__libc_realloc);
        nextAllocator.free = lookUpNext("free", &__libc_free);
        lookingUpHere = false;
        lookUp.store(Done, std::memory_order_release);
    } else {
        while (lookUp.load(std::memory_order_acquire) != Done)
            ::sched_yield();
    }
    return &nextAllocator;
}

// Looks the allocator up before main, while the process has one thread.
__attribute__((constructor)) void lookUpNextAllocator()
{
    next();
}

void *allocateBlock(std::size_t size) noexcept
{
    if (const NextAllocator *allocator = next())
        return allocator->malloc(size);
    return earlyAllocate(size);
}

void *allocateZeroed(std::size_t count, std::size_t size) noexcept
{
    if (const NextAllocator *allocator = next())
        return allocator->calloc(count, size);
    std::size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
        return nullptr;
    return earlyAllocate(bytes); // the arena is zero and never reused
}

void *reallocateBlock(void *block, std::size_t size) noexcept
{
    if (block && isEarlyBlock(block)) {
        if (size == 0)
            return nullptr;
        void *moved = allocateBlock(size);
        if (moved) {
            const std::size_t kept = earlyBlockSize(block);
            std::memcpy(moved, block, kept < size ? kept : size);
        }
        return moved;
    }
    if (const NextAllocator *allocator = next())
        return allocator->realloc(block, size);
    // Only blocks of the early arena exist while the allocator is looked up.
    return block ? nullptr : earlyAllocate(size);
}

} // namespace

// An allocator may give nullptr for a request of 0 bytes: that is no failure.
extern "C" void *malloc(std::size_t size) noexcept
{
    void *block = allocateBlock(size);
    if (!block && size != 0)
        fatalOutOfMemory(size);
    return block;
}

extern "C" void *calloc(std::size_t count, std::size_t size) noexcept
{
    void *block = allocateZeroed(count, size);
    if (!block && count != 0 && size != 0) {
        std::size_t bytes;
        fatalOutOfMemory(__builtin_mul_overflow(count, size, &bytes) ? SIZE_MAX : bytes);
    }
    return block;
}

// realloc(block, 0) may free the block and give nullptr: no failure.
extern "C" void *realloc(void *block, std::size_t size) noexcept
{
    void *moved = reallocateBlock(block, size);
    if (!moved && size != 0)
        fatalOutOfMemory(size);
    return moved;
}

extern "C" void free(void *block) noexcept
{
    if (!block || isEarlyBlock(block))
        return;
    // On the thread that looks the allocator up, only blocks of the early arena exist.
    if (const NextAllocator *allocator = next())
        allocator->free(block);
}
#endif

namespace {

void *plainAllocate(std::size_t size) noexcept
{
#if !PHONEGEN_ADDRESS_SANITIZER
    return allocateBlock(size == 0 ? 1 : size);
#else
    return std::malloc(size == 0 ? 1 : size);
#endif
}

void *alignedAllocate(std::size_t size, std::align_val_t alignment) noexcept
{
    const std::size_t align = static_cast<std::size_t>(alignment);
    std::size_t rounded;
    if (__builtin_add_overflow(size == 0 ? 1 : size, align - 1, &rounded))
        return nullptr;
    return std::aligned_alloc(align, rounded / align * align);
}

void *allocateOrEnd(std::size_t size)
{
    if (void *block = plainAllocate(size))
        return block;
    fatalOutOfMemory(size);
}

void *allocateOrEnd(std::size_t size, std::align_val_t alignment)
{
    if (void *block = alignedAllocate(size, alignment))
        return block;
    fatalOutOfMemory(size);
}

} // namespace

void *operator new(std::size_t size)
{
    return allocateOrEnd(size);
}

void *operator new[](std::size_t size)
{
    return allocateOrEnd(size);
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrEnd(size, alignment);
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrEnd(size, alignment);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return plainAllocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return plainAllocate(size);
}

void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return alignedAllocate(size, alignment);
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return alignedAllocate(size, alignment);
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
