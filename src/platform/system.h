// What the program asks of the operating system: a millisecond tick and its own folder.
#pragma once

#include <cstdint>
#include <string>

// Milliseconds since an arbitrary start, as a 32-bit count that wraps.
std::uint32_t tickCountMs();

// For tests: replaces the tick source (nullptr restores the clock).
void setTickSource(std::uint32_t (*source)());

// The folder of the program's executable file, without a trailing separator, as the program
// carries file names (file_name.h).
std::string programFolder();
