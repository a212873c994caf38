// Writing a whole file so that the old content survives any failure: the bytes go to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// A target that is a symbolic link (or a chain of them) stays a link: the file it leads to is
// replaced, or created when the link dangles. A link in a sticky folder that everyone may write
// is followed only when it belongs to this user or to the folder's owner. The replacement keeps
// the old file's permission bits, its extended attributes (the access control list among them),
// and its owner and group. A target that may be written but not replaced (the folder takes no
// temporary file, refuses the rename or is append-only), that has several names (hard links),
// an owner or group that a new file cannot be given, or attributes that cannot be copied is
// overwritten in place, once the room for the new bytes is reserved on disk. A new file in an
// append-only folder is named only once written. No temporary file is left behind.
// False for an empty name, a missing folder, a link not followed, a target that is no regular
// file, a target that may not be written or has no write permission bit at all (also for the
// superuser), another user's file in a sticky folder that its group or everyone may write (unless
// it belongs to the folder's owner), a failed write (a full disk, the file-size limit), flush or
// rename; the target is then left as it was, except after a write in place that fails for another
// reason than a full disk or the file-size limit.
bool writeBytesToFile(const std::string &path, std::string_view bytes);

// For tests: replaces the low-level write(2) used for the file's bytes, so that a failure such as
// a full disk can be simulated; nullptr restores the system call.
using FileWriteFunction = ssize_t (*)(int fd, const void *data, std::size_t size);
void setFileWriteFunction(FileWriteFunction write);

// For tests: called after each rename (or naming of a new file) with the outcome of flushing the
// folder to disk, 0 or the errno value of the failure; nullptr for none.
using FolderFlushObserver = void (*)(int error);
void setFolderFlushObserver(FolderFlushObserver observe);
