/*
 * A 32-bit linear congruential state whose bits 16..30 give each 15-bit output; randomInRange maps
 * that output into a range by taking it modulo the range's width.
 */
#include "generator/random.h"

#include "platform/system.h"

#include <utility>

namespace {
std::uint32_t state = 0;
std::uint32_t running = 0;

std::int32_t nextOutput()
{
    state = state * 214013u + 2531011u;
    return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}
} // namespace

void seedRandom()
{
    const std::uint32_t tick = tickCountMs();
    state = tick + running;
    // running grows by 100 to 355 at each seeding, so two seedings in the same millisecond start
    // from different states.
    running += (tick + running) % 256u + 100u;
}

void seedRandom(std::uint32_t seed)
{
    state = seed;
}

std::int32_t randomInRange(std::int32_t a, std::int32_t b)
{
    std::int32_t low = a < 0 ? 0 : a;
    std::int32_t high = b < 0 ? 0 : b;
    if (low > high)
        std::swap(low, high);
    if (low == high)
        return low;
    // Both are non-negative, so the width fits an unsigned 32-bit value (at most 2^31).
    const std::uint32_t width
        = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
    // For example, bounds 1..9999 give a width of 9999, and an output of 12345 yields 1 + 2346 =
    // 2347.
    return low + static_cast<std::int32_t>(static_cast<std::uint32_t>(nextOutput()) % width);
}
