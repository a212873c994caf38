// Limits a test process's address space to what it maps now plus some room, so that the
// allocations that outgrow the room fail (setrlimit RLIMIT_AS).
#pragma once

#include "platform/address_sanitizer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace addressLimit {

// AddressSanitizer maps terabytes of shadow memory, so no limit leaves it room to run.
constexpr bool kWorks = !PHONEGEN_ADDRESS_SANITIZER;
constexpr const char *kSkipReason
    = "an address-space limit cannot be set under AddressSanitizer, which maps terabytes of shadow "
      "memory";

inline bool limitToCurrentPlus(std::size_t roomBytes)
{
    unsigned long pages = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + roomBytes;
    const rlimit value = {limit, limit};
    return ::setrlimit(RLIMIT_AS, &value) == 0;
}

} // namespace addressLimit
