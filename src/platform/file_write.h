// Writing a whole file so that the old content survives any failure: the bytes go to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// A target that is a symbolic link (or a chain of them) stays a link: the file it leads to is
// replaced, or created when the link dangles. The replacement keeps the old file's permission
// bits, and its owner and group where the process may set them. A target that may be written but
// not replaced (the folder takes no temporary file or refuses the rename) or that has several
// names (hard links) is overwritten in place.
// False for an empty name, a missing folder, a target that is no regular file, a target that may
// not be written or has no write permission bit at all (also for the superuser), a failed write,
// flush or rename; the target is then left as it was, except after a failed write in place.
bool writeBytesToFile(const std::string &path, std::string_view bytes);

// For tests: replaces the low-level write(2) used for the file's bytes, so that a failure such as
// a full disk can be simulated; nullptr restores the system call.
using FileWriteFunction = ssize_t (*)(int fd, const void *data, std::size_t size);
void setFileWriteFunction(FileWriteFunction write);
