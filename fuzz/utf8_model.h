// A plain model of UTF-8 for the fuzz targets, written from the table of well-formed byte
// sequences rather than from the program's own decoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8Model {

// Length of the well-formed sequence at the start of s, 0 when its first byte starts none.
inline std::size_t wellFormedLength(std::string_view s)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t n = s.size();
    auto in
        = [&](std::size_t i, int low, int high) { return i < n && p[i] >= low && p[i] <= high; };
    if (n == 0)
        return 0;
    const int b = p[0];
    if (b <= 0x7F)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return in(1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const int low = b == 0xE0 ? 0xA0 : 0x80;
        const int high = b == 0xED ? 0x9F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const int low = b == 0xF0 ? 0x90 : 0x80;
        const int high = b == 0xF4 ? 0x8F : 0xBF;
        return in(1, low, high) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The code point of a well-formed sequence of the given length.
inline char32_t codeOf(std::string_view s, std::size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = p[0] & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        code = code << 6 | (p[i] & 0x3F);
    return code;
}

inline void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline void appendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 | (c - 0x10000) >> 10);
        out += static_cast<char16_t>(0xDC00 | ((c - 0x10000) & 0x3FF));
    }
}

} // namespace utf8Model
