/*
 * Builds one number as text: a prefix drawn at random from the list, then a middle block and a
 * last block. Each block comes from 1..9999 or from the given bounds, padded to four digits.
 */
#include "generator/make_number.h"

#include "generator/random.h"

namespace {
// Pads to at least four digits, so 7 gives "0007"; longer values are kept whole.
std::string block(std::int32_t value)
{
    std::string text = std::to_string(value);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}
} // namespace

std::string makeNumber(std::int32_t mode, const PrefixList &prefixes, std::int32_t middleMin,
    std::int32_t middleMax, std::int32_t lastMin, std::int32_t lastMax)
{
    if (mode != FullRangeMode && mode != GivenRangeMode)
        return {};
    const auto memberCount = static_cast<std::int32_t>(prefixes.size());
    // randomInRange(1, n) - 1 gives an index in 0..n-1; with 18 prefixes that is 0..17.
    std::string number = prefixes[static_cast<size_t>(randomInRange(1, memberCount) - 1)];
    const bool full = mode == FullRangeMode;
    const std::int32_t middle = full ? randomInRange(1, 9999) : randomInRange(middleMin, middleMax);
    const std::int32_t last = full ? randomInRange(1, 9999) : randomInRange(lastMin, lastMax);
    number += block(middle);
    number += block(last);
    return number;
}
