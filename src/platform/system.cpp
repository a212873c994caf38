#include "platform/system.h"

#include "platform/file_name.h"

#include <time.h>
#include <unistd.h>

#include <string>

namespace {
std::uint32_t (*tickSource)() = nullptr;

std::uint32_t clockTick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u
        + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
} // namespace

std::uint32_t tickCountMs()
{
    return tickSource ? tickSource() : clockTick();
}

void setTickSource(std::uint32_t (*source)())
{
    tickSource = source;
}

std::string programFolder()
{
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return ".";
    path.resize(static_cast<size_t>(n));
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    path.resize(slash);
    return fromFileSystemName(path);
}
