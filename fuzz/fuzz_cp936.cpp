// Fuzz target for the code page 936 conversions (platform/cp936.h). The input is taken three ways:
// as code page 936 bytes, as UTF-8 and as UTF-16 units. Every conversion ends (a hang is a
// finding), the characters found agree with what the conversions produce, bytes come back
// through UTF-16 and through UTF-8, and well-formed UTF-8 comes back through code page 936 but
// for the few characters it has no code for, which become "?".
#include "platform/cp936.h"
#include "utf8_model.h"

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
        std::fprintf(stderr, "fuzz_cp936: %s\n", what);
        std::abort();
    }
}

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The private-use characters that GB18030 leaves without a code.
bool mayLackCode(char32_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

void asCodePage936(std::string_view bytes)
{
    std::u16string utf16;
    std::string utf8;
    for (std::string_view rest = bytes; !rest.empty();) {
        const auto first = static_cast<unsigned char>(rest[0]);
        const cp936::Character c = cp936::firstCharacter(rest);
        check(c.length == 1 || c.length == 2 || c.length == 4, "character length");
        check(c.length <= rest.size(), "character longer than the bytes");
        check(c.length == 1 || cp936::isLeadByte(first), "long character without a lead byte");
        if (first < 0x80)
            check(c.valid && c.length == 1 && c.code == first, "ASCII byte");
        if (c.valid) {
            check(c.code <= 0x10FFFF && !isSurrogate(c.code), "character is no code point");
            std::u16string one;
            utf8Model::appendUtf16(one, c.code);
            check(cp936::fromUtf16(one) == rest.substr(0, c.length), "character has another code");
            utf16 += one;
            utf8Model::appendUtf8(utf8, c.code);
        } else {
            check(c.length == 1 && c.code == 0xDC00u + first, "odd byte");
            utf16 += static_cast<char16_t>(c.code);
            utf8 += static_cast<char>(first);
        }
        rest.remove_prefix(c.length);
    }
    check(cp936::toUtf16(bytes) == utf16, "toUtf16 differs from the characters");
    check(cp936::fromUtf16(utf16) == bytes, "bytes do not come back through UTF-16");
    check(cp936::toUtf8(bytes) == utf8, "toUtf8 differs from the characters");
    check(cp936::fromUtf8(utf8) == bytes, "bytes do not come back through UTF-8");
}

void asUtf8(std::string_view utf8)
{
    std::string expected;
    for (std::string_view rest = utf8; !rest.empty();) {
        const std::size_t length = utf8Model::wellFormedLength(rest);
        if (length == 0) {
            expected += rest[0]; // a byte that is not UTF-8 goes through
            rest.remove_prefix(1);
            continue;
        }
        const char32_t code = utf8Model::codeOf(rest, length);
        const std::string one = cp936::fromUtf8(rest.substr(0, length));
        if (one == "?" && code != '?')
            check(mayLackCode(code), "character without a code");
        else
            check(cp936::toUtf8(one) == rest.substr(0, length), "character does not come back");
        expected += one;
        rest.remove_prefix(length);
    }
    check(cp936::fromUtf8(utf8) == expected, "fromUtf8 differs from its characters");
}

void asUtf16(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    std::string expected;
    for (std::size_t i = 0; i < text.size();) {
        const char16_t u = text[i];
        const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF;
        const std::u16string_view one(text.data() + i, pair ? 2 : 1);
        const std::string encoded = cp936::fromUtf16(one);
        if (!pair && isSurrogate(u)) {
            if (u >= 0xDC80 && u <= 0xDCFF)
                check(encoded == std::string(1, static_cast<char>(u - 0xDC00)), "lone byte");
            else
                check(encoded == "?", "lone surrogate");
        } else if (encoded == "?" && u != '?') {
            check(mayLackCode(u), "character without a code");
        } else {
            check(cp936::toUtf16(encoded) == one, "character does not come back");
        }
        expected += encoded;
        i += one.size();
    }
    check(cp936::fromUtf16(text) == expected, "fromUtf16 differs from its characters");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    asCodePage936(bytes);
    asUtf8(bytes);
    asUtf16(bytes);
    return 0;
}
