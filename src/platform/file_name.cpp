#include "platform/file_name.h"

#include "platform/cp936.h"

#include <cstddef>
#include <utility>

namespace {

// A name byte 0x80 + k outside UTF-8 is carried as 0xFE 0x30, 0x81 + k / 10, 0x30 + k % 10.
void appendEscape(std::string &out, char byte)
{
    const int k = static_cast<unsigned char>(byte) - 0x80;
    out += {static_cast<char>(0xFE), static_cast<char>(0x30), static_cast<char>(0x81 + k / 10),
        static_cast<char>(0x30 + k % 10)};
}

// The name byte that the text starts with in escaped form, or -1.
int escapedByte(std::string_view text)
{
    if (text.size() < 4)
        return -1;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    if (p[0] != 0xFE || p[1] != 0x30 || p[2] < 0x81 || p[3] < 0x30 || p[3] > 0x39)
        return -1;
    const int k = (p[2] - 0x81) * 10 + (p[3] - 0x30);
    return k < 0x80 ? 0x80 + k : -1;
}

// The code point of the UTF-8 sequence that bytes start with, and its length; length 0 when the
// first byte starts none (overlong forms and surrogates included).
std::pair<char32_t, std::size_t> utf8Character(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (p[0] < 0x80)
        return {p[0], 1};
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
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string utf16Of(char32_t c)
{
    if (c < 0x10000)
        return std::u16string(1, static_cast<char16_t>(c));
    return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
        static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

} // namespace

std::string fromFileSystemName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto [code, length] = utf8Character(name);
        if (length == 0) {
            appendEscape(out, name.front());
            name.remove_prefix(1);
            continue;
        }
        const std::string encoded = cp936::fromUtf16(utf16Of(code));
        if (code >= 0x80 && encoded == "?") {
            // One of the few characters GB18030 has no code for: carried byte by byte.
            for (std::size_t i = 0; i < length; ++i)
                appendEscape(out, name[i]);
        } else {
            out += encoded;
        }
        name.remove_prefix(length);
    }
    return out;
}

std::string toFileSystemName(std::string_view fileName)
{
    std::string out;
    out.reserve(fileName.size() * 3 / 2);
    while (!fileName.empty()) {
        const int escaped = escapedByte(fileName);
        if (escaped >= 0) {
            out.push_back(static_cast<char>(escaped));
            fileName.remove_prefix(4);
            continue;
        }
        const cp936::Character c = cp936::firstCharacter(fileName);
        if (c.valid)
            appendUtf8(out, c.code);
        else
            out.push_back(fileName.front());
        fileName.remove_prefix(c.length);
    }
    return out;
}
