/*
 * Decodes and encodes Unicode code points one at a time, reading a UTF-8 sequence from the front
 * of a byte string or appending a code point as UTF-8 or UTF-16. firstCharacter strictly checks
 * its input and reports {0, 0} on any fault. The two append functions trust the code point they
 * are given.
 */
#include "platform/utf8.h"

namespace utf8 {

Character firstCharacter(std::string_view bytes)
{
    if (bytes.empty())
        return {0, 0};
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (p[0] < 0x80)
        return {p[0], 1};
    // The lead byte fixes the length, its payload bits and the least code point that length may
    // carry. For example, E4 B8 80 gives 4, then 0x138, then 0x4E00, with length 3.
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if ((p[0] & 0xE0) == 0xC0) {
        length = 2;
        code = p[0] & 0x1F;
        smallest = 0x80;
    } else if ((p[0] & 0xF0) == 0xE0) {
        length = 3;
        code = p[0] & 0x0F;
        smallest = 0x800;
    } else if ((p[0] & 0xF8) == 0xF0) {
        length = 4;
        code = p[0] & 0x07;
        smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (bytes.size() < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return {0, 0};
        code = code << 6 | (p[i] & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 decoding to 0 (below 0x80), code points past U+10FFFF,
    // and UTF-16 surrogate values.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

void append(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void appendUtf16(std::u16string &out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // For example, U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
        out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
}

} // namespace utf8
