// Code page 936 (GBK) text: the program's texts are byte strings in this code page. A character
// the code page lacks is written as in GB18030, its superset: one of the two-byte codes GBK
// leaves unassigned, or a four-byte sequence. Every code page 936 text reads as before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp936 {

// The character at the start of bytes and how many bytes it takes; valid is false when the first
// byte starts no character (length 1 then, code 0xDC00 + that byte).
struct Character {
    char32_t code;
    std::size_t length;
    bool valid;
};
Character firstCharacter(std::string_view bytes);

// Decodes to UTF-16. A byte that starts no valid character is kept as the lone surrogate
// U+DC00 + byte, so that fromUtf16(toUtf16(b)) == b for any bytes b.
std::u16string toUtf16(std::string_view bytes);

// Encodes UTF-16; lone surrogates U+DC80..U+DCFF give back their byte, and any other lone
// surrogate, or one of the few private-use characters GB18030 leaves out, becomes '?'.
std::string fromUtf16(std::u16string_view text);

// Conversions of code page 936 text for UTF-8 source literals and for showing texts in logs,
// character by character as fromUtf16 and toUtf16 convert them. A byte that starts no character
// in the source goes through unchanged, so fromUtf8(toUtf8(b)) == b for any bytes b.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view bytes);

// True when b can start a double-byte or four-byte character.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace cp936
