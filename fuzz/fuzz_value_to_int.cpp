// Fuzz target for valueToInt: any bytes give a value (no crash, no undefined behaviour), and the
// value equals that of a plain model that first rewrites the text to ASCII and then reads the
// leading number in 64-bit arithmetic, reduced modulo 2^32.
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string normalised(std::string_view in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b == 0)
            break;
        if (b < 0x81 || b == 0xFF) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        if (i + 1 == in.size())
            break; // a lead byte with nothing behind it
        const auto t = static_cast<unsigned char>(in[i + 1]);
        ++i;
        if (b == 0xA3 && t >= 0xA1 && t <= 0xFE)
            out.push_back(static_cast<char>(t - 0x80));
        else if (b == 0xA1 && t == 0xA1)
            out.push_back(' ');
        else if (b == 0xA1 && t == 0xAB)
            out.push_back('~');
        else if (b == 0xA1 && (t == 0xEE || t == 0xEF))
            out.push_back('*');
        else
            out.append("\x81\x81"); // stays a double-byte character: never a digit or blank
    }
    return out;
}

std::int32_t model(std::string_view in)
{
    const std::string s = normalised(in);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::uint64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = (value * 10 + static_cast<std::uint64_t>(s[i] - '0')) & 0xFFFFFFFFu;
    if (negative)
        value = (0x100000000u - value) & 0xFFFFFFFFu;
    const auto bits = static_cast<std::uint32_t>(value);
    return bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                               : static_cast<std::int32_t>(bits - 0x80000000u) - 0x7FFFFFFF - 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (valueToInt(text) != model(text)) {
        std::fprintf(stderr, "fuzz_value_to_int: differs from the model\n");
        std::abort();
    }
    return 0;
}
