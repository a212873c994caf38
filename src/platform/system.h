// What the program asks of the operating system: a millisecond tick and its own folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Milliseconds since an arbitrary start, as a 32-bit count that wraps.
std::uint32_t tickCountMs();

// For tests: replaces the tick source (nullptr restores the clock).
void setTickSource(std::uint32_t (*source)());

// The folder of the program's executable file, without a trailing separator, as the program
// carries file names (file_name.h). None when the system cannot tell the program's own path (one
// longer than a path may be, for example): no other folder stands in for it.
std::optional<std::string> programFolder();

// For tests: the link that names the program's own path, /proc/self/exe unless replaced (nullptr
// restores it).
void setProgramPathLink(const char *link);
