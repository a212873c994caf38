#include "platform/system.h"

#include "platform/file_name.h"

#include <time.h>
#include <unistd.h>

#include <string>

namespace {
std::uint32_t (*tickSource)() = nullptr;

constexpr const char *kSelfLink = "/proc/self/exe";
const char *programPathLink = kSelfLink;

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

void setProgramPathLink(const char *link)
{
    programPathLink = link ? link : kSelfLink;
}

std::optional<std::string> programFolder()
{
    // The link's text is read whole: a buffer it fills may have cut it.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink(programPathLink, path.data(), path.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    // Only an absolute path names the program: the system writes others for a program it cannot
    // reach, such as "(unreachable)/...".
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const auto slash = path.rfind('/');
    if (slash == 0)
        return std::string("/");
    path.resize(slash);
    return fromFileSystemName(path);
}
