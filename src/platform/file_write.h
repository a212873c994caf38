// Writing a whole file so that the old content survives any failure: the bytes go to a temporary
// file in the same folder, which is flushed to disk and then renamed over the target.
#pragma once

#include <string>
#include <string_view>

// False for an empty name, a missing folder, a failed write, flush or rename; the target is then
// left as it was.
bool writeBytesToFile(const std::string &path, std::string_view bytes);
