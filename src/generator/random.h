// The process-wide pseudo-random draw: a 15-bit linear congruential generator.
#pragma once

#include <cstdint>

// Seeds from the millisecond tick count plus a running value.
void seedRandom();
void seedRandom(std::uint32_t seed);

// A draw between the two bounds; negative bounds count 0, swapped bounds are exchanged, equal
// bounds return that value without advancing the generator.
std::int32_t randomInRange(std::int32_t a, std::int32_t b);
