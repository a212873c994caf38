// Fuzz target for the config.ini reader and writer: the input is the file. Reading never fails,
// a value never exceeds the buffer or ends inside a character, and a write reads back, repeats
// to the same bytes and changes no other entry.
#include "platform/private_profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_profile: %s\n", what);
        std::abort();
    }
}

// Code page 936 names: 配置文件, 自定义模式, 运营商, 癩 (B0 5D), 癆 (B0 41), 癮 (B0 61). The last
// section, a lone lead byte, is only read: written in brackets it would become 癩.
const char *const kSections[] = {"\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE", "s", "\xB0]", "\xB0"};
constexpr size_t kWrittenSections = 3;
const char *const kKeys[]
    = {"\xD7\xD4\xB6\xA8\xD2\xE5\xC4\xA3\xCA\xBD", "\xD4\xCB\xD3\xAA\xC9\xCC", "k",
        "\xB0"
        "A",
        "\xB0"
        "a"};
constexpr size_t kSectionCount = sizeof kSections / sizeof *kSections;
constexpr size_t kKeyCount = sizeof kKeys / sizeof *kKeys;
constexpr size_t kBuffer = 10239;
const char kDefault[] = "<none>";

size_t charLength(std::string_view s, size_t i)
{
    auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x81 || lead > 0xFE || i + 1 >= s.size())
        return 1;
    auto trail = static_cast<unsigned char>(s[i + 1]);
    return ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE)) ? 2 : 1;
}

void checkValue(const std::string &v)
{
    check(v.size() <= kBuffer, "value longer than the buffer");
    check(v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
        "line end or zero byte in a value");
}

// A value far longer than the buffer comes back as its longest whole-character prefix.
void checkCut(std::string_view data)
{
    std::string value = "a";
    while (value.size() <= kBuffer + 2) {
        for (char c : data)
            value += (c == '\r' || c == '\n' || c == '\0') ? 'x' : c;
        value += 'a';
    }
    std::string got = readProfileItem("[s]\r\nk=" + value, "s", "k", kDefault);
    check(value.compare(0, got.size(), got) == 0, "cut value is no prefix");
    size_t whole = 0;
    while (whole + charLength(value, whole) <= kBuffer)
        whole += charLength(value, whole);
    check(got.size() == whole, "value not cut at the last whole character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);

    std::string before[kSectionCount][kKeyCount];
    for (size_t s = 0; s < kSectionCount; ++s)
        for (size_t k = 0; k < kKeyCount; ++k) {
            before[s][k] = readProfileItem(data, kSections[s], kKeys[k], kDefault);
            checkValue(before[s][k]);
        }

    const size_t pick = size > 0 ? static_cast<unsigned char>(data[0]) : 0;
    const size_t ws = pick % kWrittenSections;
    const size_t wk = pick / kWrittenSections % kKeyCount;
    const std::string value = "v=1;#x";
    std::string after = writeProfileItem(data, kSections[ws], kKeys[wk], value);
    check(writeProfileItem(after, kSections[ws], kKeys[wk], value) == after,
        "second write changed the file");
    for (size_t s = 0; s < kSectionCount; ++s)
        for (size_t k = 0; k < kKeyCount; ++k) {
            std::string now = readProfileItem(after, kSections[s], kKeys[k], kDefault);
            if (s == ws && k == wk)
                check(now == value, "written value does not read back");
            else
                check(now == before[s][k], "write changed another entry");
        }

    if (size <= 64)
        checkCut(data);
    return 0;
}
