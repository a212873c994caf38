// The stored carrier prefix lists.
#pragma once

#include <string>
#include <vector>

using PrefixList = std::vector<std::string>;

struct CarrierPrefixLists {
    PrefixList mobile; // 移动, 18
    PrefixList unicom; // 联通, 9
    PrefixList telecom; // 电信, 6
    PrefixList all; // 33: the three above in that order, stored as a list of its own
};

extern const CarrierPrefixLists CarrierPrefixTable;
