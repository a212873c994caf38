// Text helpers over code page 936 byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Leading number of a text: full-width digits, signs and letters count as their ASCII forms,
// leading blanks are skipped, one sign is taken, digits accumulate with 32-bit wrap-around.
std::int32_t valueToInt(std::string_view text);

// "真" for true, "假" for false (code page 936).
std::string valueToText(bool value);
// Decimal text, "-" for negatives, no grouping.
std::string valueToText(std::int32_t value);
// The bytes up to the first zero byte.
std::string valueToText(const std::string &bytes);

int textByteLength(std::string_view text);
// text repeated count times; empty for a count of 0 or less.
std::string textRepeated(int count, std::string_view text);

// value with the given decimals, halves away from zero after a 1e-12 nudge, no grouping.
std::string formatNumber(double value, int decimals);
