/*
 * Moves file names between UTF-8 bytes on disk and code page 936 text, with cp936 converting each
 * character. A disk byte that UTF-8 cannot decode, or a character GB18030 cannot encode, is
 * carried as four-byte escapes from appendEscape, which escapedByte recognizes on the way back.
 * toFileSystemName and shownUtf16 test for an escape before they decode a character. shownUtf16
 * gathers consecutive escapes, so raw bytes that together form UTF-8 are shown as their
 * characters.
 */
#include "platform/file_name.h"

#include "platform/cp936.h"
#include "platform/utf8.h"

#include <cstddef>

namespace {

// A name byte 0x80 + k outside UTF-8 is carried as 0xFE 0x30, 0x81 + k / 10, 0x30 + k % 10.
void appendEscape(std::string &out, char byte)
{
    // k runs from 0 to 127; byte 0xFF gives k = 127 and the bytes FE 30 8D 37, whose four-byte
    // index lies beyond every one that cp936 decodes.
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
    // Only k below 0x80 was produced by appendEscape; any other matching sequence is left as
    // ordinary text.
    return k < 0x80 ? 0x80 + k : -1;
}

std::u16string utf16Of(char32_t c)
{
    std::u16string out;
    utf8::appendUtf16(out, c);
    return out;
}

} // namespace

std::string fromFileSystemName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto [code, length] = utf8::firstCharacter(name);
        if (length == 0) {
            // The byte is carried as an escape and decoding goes on at the next byte.
            appendEscape(out, name.front());
            name.remove_prefix(1);
            continue;
        }
        const std::string encoded = cp936::fromUtf16(utf16Of(code));
        // A literal '?' has code 0x3F, so a '?' result for a higher code can only mean the
        // character was not encodable.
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
        // Bytes that start no character are copied as they are, as fromFileSystemName's escapes
        // are already handled above.
        const cp936::Character c = cp936::firstCharacter(fileName);
        if (c.valid)
            utf8::append(out, c.code);
        else
            out.push_back(fileName.front());
        fileName.remove_prefix(c.length);
    }
    return out;
}

std::u16string shownUtf16(std::string_view text)
{
    constexpr char16_t kMark = 0xFFFD;
    std::u16string out;
    out.reserve(text.size());
    std::string nameBytes;
    while (!text.empty()) {
        if (escapedByte(text) >= 0) {
            // A run of name bytes: shown as the UTF-8 they are, a mark for each odd byte.
            nameBytes.clear();
            // Collects the whole run, so a UTF-8 character whose bytes were escaped one by one is
            // shown as one character.
            for (int b = escapedByte(text); b >= 0; b = escapedByte(text)) {
                nameBytes.push_back(static_cast<char>(b));
                text.remove_prefix(4);
            }
            std::string_view rest(nameBytes);
            while (!rest.empty()) {
                const utf8::Character c = utf8::firstCharacter(rest);
                if (c.length == 0) {
                    // A byte that is still not UTF-8 within the run gets one mark.
                    out.push_back(kMark);
                    rest.remove_prefix(1);
                } else {
                    utf8::appendUtf16(out, c.code);
                    rest.remove_prefix(c.length);
                }
            }
            continue;
        }
        const cp936::Character c = cp936::firstCharacter(text);
        if (c.valid)
            utf8::appendUtf16(out, c.code);
        else
            out.push_back(kMark);
        text.remove_prefix(c.length);
    }
    return out;
}
