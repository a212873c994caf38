// Writing a whole file so that the old content survives any failure: the bytes go to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// False for an empty name, a missing folder, a target that may not be written, a failed write,
// flush or rename; the target is then left as it was.
bool writeBytesToFile(const std::string &path, std::string_view bytes);

// For tests: replaces the low-level write(2) used for the file's bytes, so that a failure such as
// a full disk can be simulated; nullptr restores the system call.
using FileWriteFunction = ssize_t (*)(int fd, const void *data, std::size_t size);
void setFileWriteFunction(FileWriteFunction write);
