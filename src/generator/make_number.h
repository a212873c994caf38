// Making one telephone number: a prefix from a list, then a middle and a last block.
#pragma once

#include "generator/prefix_table.h"

#include <cstdint>
#include <string>

enum NumberMode : std::int32_t { FullRangeMode = 1, GivenRangeMode = 2 };

// Mode 1 draws both blocks from 1 to 9999, mode 2 from the given bounds; any other mode gives
// the empty text and draws nothing.
std::string makeNumber(std::int32_t mode, const PrefixList &prefixes, std::int32_t middleMin = 0,
    std::int32_t middleMax = 0, std::int32_t lastMin = 0, std::int32_t lastMax = 0);
