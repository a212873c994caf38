// The warning shown when the count box is edited to a count of 10000 or more.
#pragma once

#include <string>

// The warning's two lines, the contact deciphered afresh.
std::string countLimitWarningText();
