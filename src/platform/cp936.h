// Code page 936 (GBK) text: the program's texts are byte strings in this code page.
#pragma once

#include <string>
#include <string_view>

namespace cp936 {

// Decodes code page 936 bytes to UTF-16. A byte that starts no valid character is kept as
// the lone surrogate U+DC00 + byte, so that fromUtf16(toUtf16(b)) == b for any bytes b.
std::u16string toUtf16(std::string_view bytes);

// Encodes UTF-16 to code page 936; lone surrogates U+DC80..U+DCFF give back their byte,
// characters the code page lacks become '?'.
std::string fromUtf16(std::u16string_view text);

// Conversions for UTF-8 source literals and for showing texts in logs.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view bytes);

// True when b can start a double-byte character.
inline bool isLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace cp936
