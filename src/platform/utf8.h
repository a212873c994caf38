// UTF-8 sequences one character at a time, for the conversions of cp936.h and file_name.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The code point of the UTF-8 sequence that bytes start with, and its length; length 0 when the
// first byte starts none (overlong forms, surrogates and cut sequences included) or bytes is
// empty.
struct Character {
    char32_t code;
    std::size_t length;
};
Character firstCharacter(std::string_view bytes);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void append(std::string &out, char32_t code);

// Appends the UTF-16 form of a code point up to U+10FFFF.
void appendUtf16(std::u16string &out, char32_t code);

} // namespace utf8
