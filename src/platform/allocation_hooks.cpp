// Linked into the program itself: every allocation that fails ends the program with the fatal
// out-of-memory error and the requested byte count. This covers the global operator new in all
// its throwing forms and, outside AddressSanitizer builds (where the sanitizer owns the C
// allocator), malloc, calloc and realloc, through which Qt and the C library allocate. The
// nothrow forms of operator new keep their promise and give nullptr to a caller that has a way
// around the failure.
#include "platform/address_sanitizer.h"
#include "platform/fatal.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if !PHONEGEN_ADDRESS_SANITIZER
// The C library's own allocator behind its interposable names.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
}

extern "C" void *malloc(std::size_t size) noexcept
{
    void *block = __libc_malloc(size);
    if (!block)
        fatalOutOfMemory(size);
    return block;
}

extern "C" void *calloc(std::size_t count, std::size_t size) noexcept
{
    void *block = __libc_calloc(count, size);
    if (!block && count != 0 && size != 0) {
        std::size_t bytes;
        fatalOutOfMemory(__builtin_mul_overflow(count, size, &bytes) ? SIZE_MAX : bytes);
    }
    return block;
}

// realloc(block, 0) frees the block and gives nullptr: no failure.
extern "C" void *realloc(void *block, std::size_t size) noexcept
{
    void *moved = __libc_realloc(block, size);
    if (!moved && (size != 0 || !block))
        fatalOutOfMemory(size);
    return moved;
}
#endif

namespace {

void *plainAllocate(std::size_t size) noexcept
{
#if !PHONEGEN_ADDRESS_SANITIZER
    return __libc_malloc(size == 0 ? 1 : size);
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
