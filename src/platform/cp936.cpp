/*
 * Converts between code page 936 byte strings and Unicode through two lookup tables built on first
 * use. Tables is filled once from the C library's CP936 converter and covers every single byte and
 * double-byte code. Extension is built only when a character misses Tables; it asks the GB18030
 * converter for the remaining Basic Multilingual Plane characters, as free two-byte codes or
 * four-byte indexes, while characters from U+10000 on are computed by arithmetic. firstCharacter
 * decodes one character for toUtf16 and toUtf8, and fromUtf8 feeds fromUtf16. A byte that starts
 * no character travels as a lone surrogate U+DC80..U+DCFF, so it comes back as the same byte.
 */
#include "platform/cp936.h"

#include "platform/utf8.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <vector>

namespace cp936 {
namespace {

// Marks an empty table slot; U+0000 never needs a slot, since bytes below 0x80 are decoded and
// encoded directly.
constexpr char16_t kNone = 0;

// GB18030's four-byte sequences, counted from 0x81 0x30 0x81 0x30: the first ones stand for
// characters of the Basic Multilingual Plane, those from kSupplementaryStart on for U+10000
// onwards, one after the other.
constexpr std::uint32_t kBmpFourByteCount = 39420;
constexpr std::uint32_t kSupplementaryStart = 189000;
// One index for each code point U+10000..U+10FFFF, so valid supplementary indexes end at
// kSupplementaryStart + 0xFFFFF.
constexpr std::uint32_t kSupplementaryCount = 0x100000;
// Never a real index: every four-byte index lies far below it.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

bool isDigitByte(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

// Mixed-radix number: bytes one and three take 126 values (0x81..0xFE), bytes two and four take 10
// (0x30..0x39), so 1260 counts the last two bytes together; 81 30 81 31 gives 1 and 81 31 81 30
// gives 1260. The caller checks the byte ranges first.
std::uint32_t fourByteIndex(const unsigned char *p)
{
    return ((p[0] - 0x81u) * 10 + (p[1] - 0x30u)) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
}

// Inverse of fourByteIndex, peeling digits from the last byte: 1260 gives 0x30, then 126 gives
// 0x81, then 1 gives 0x31, leaving 0 for 0x81.
void appendFourByte(std::string &out, std::uint32_t index)
{
    const char b4 = static_cast<char>(0x30 + index % 10);
    index /= 10;
    const char b3 = static_cast<char>(0x81 + index % 126);
    index /= 126;
    const char b2 = static_cast<char>(0x30 + index % 10);
    index /= 10;
    out += {static_cast<char>(0x81 + index), b2, b3, b4};
}

// One whole conversion by the C library: the number of bytes written to out, 0 on any failure.
size_t convertOne(iconv_t cd, const char *in, size_t inLen, unsigned char *out, size_t outSize)
{
    char *inPtr = const_cast<char *>(in);
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = inLen;
    size_t outLeft = outSize;
    // Resets the shift state of the reused converter, so an earlier failed call cannot affect this
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Unconsumed input, such as a lone lead byte, counts as failure too.
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return 0;
    return outSize - outLeft;
}

// Both directions of code page 936 as tables, filled once from the C library's converter.
struct Tables {
    std::array<char16_t, 256> single{}; // bytes 0x00..0xFF on their own
    std::vector<char16_t> dbcs = std::vector<char16_t>(256 * 256, kNone); // lead << 8 | trail
    // Holds one byte (at most 0xFF) or lead << 8 | trail.
    std::vector<unsigned short> encode = std::vector<unsigned short>(65536, 0); // 0 = unmapped

    Tables()
    {
        // If the converter cannot be opened, every table stays empty: only bytes below 0x80
        // decode, and other characters go on to Extension.
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        // Accepts only results of exactly one UTF-16 unit; a surrogate pair or a failure gives
        // kNone.
        auto convert = [cd](const char *in, size_t inLen) -> char16_t {
            unsigned char out[8];
            if (convertOne(cd, in, inLen, out, sizeof out) != 2)
                return kNone;
            return static_cast<char16_t>(out[0] | out[1] << 8);
        };
        for (int b = 0; b < 0x80; ++b)
            single[b] = static_cast<char16_t>(b);
        // Only 0x80 and 0xFF are not lead bytes; the converter decides whether they stand alone.
        for (int b = 0x80; b < 0x100; ++b) {
            if (isLeadByte(static_cast<unsigned char>(b)))
                continue;
            char in = static_cast<char>(b);
            single[b] = convert(&in, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char16_t u = convert(in, 2);
                // Surrogate results are dropped, so no table entry clashes with the lone
                // surrogates that carry undecodable bytes.
                if (u == kNone || (u >= 0xD800 && u <= 0xDFFF))
                    continue;
                dbcs[lead << 8 | trail] = u;
                // When two codes decode to the same character, the first one met, the lowest, is
                // the one written back.
                if (encode[u] == 0)
                    encode[u] = static_cast<unsigned short>(lead << 8 | trail);
            }
        }
        // Single bytes come last, so a character that also has a double-byte code keeps the
        // double-byte code.
        for (int b = 0x80; b < 0x100; ++b)
            if (single[b] != kNone && encode[single[b]] == 0)
                encode[single[b]] = static_cast<unsigned short>(b);
        iconv_close(cd);
    }
};

const Tables &tables()
{
    // Built once on first call; the language makes concurrent first calls wait for that one
    // construction.
    static const Tables t;
    return t;
}

bool isSurrogate(char32_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

// What GB18030 adds for the characters code page 936 lacks. Filled on first need: the program's
// own texts never need it.
struct Extension {
    std::vector<char16_t> dbcs = std::vector<char16_t>(256 * 256, kNone); // lead << 8 | trail
    std::vector<unsigned short> dbcsCode = std::vector<unsigned short>(65536, 0); // 0 = none
    std::vector<char16_t> fourByte = std::vector<char16_t>(kBmpFourByteCount, kNone);
    std::vector<std::uint32_t> fourByteIndexOf = std::vector<std::uint32_t>(65536, kNoIndex);

    Extension()
    {
        const Tables &t = tables();
        iconv_t cd = iconv_open("GB18030", "UTF-16LE");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            // Characters that Tables already encodes are skipped.
            if (isSurrogate(u) || t.encode[u] != 0)
                continue;
            const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
            unsigned char out[8];
            const size_t n = convertOne(cd, in, 2, out, sizeof out);
            // A two-byte result counts only with a lead byte first, and only at a code that is
            // free in both tables, so decoding stays unambiguous.
            if (n == 2 && isLeadByte(out[0])) {
                const unsigned code = out[0] << 8 | out[1];
                if (t.dbcs[code] == kNone && dbcs[code] == kNone) {
                    dbcs[code] = static_cast<char16_t>(u);
                    dbcsCode[u] = static_cast<unsigned short>(code);
                }
            } else if (n == 4) {
                const std::uint32_t index = fourByteIndex(out);
                // Only four-byte sequences for the Basic Multilingual Plane are stored; later ones
                // are computed by arithmetic.
                if (index < kBmpFourByteCount && fourByte[index] == kNone) {
                    fourByte[index] = static_cast<char16_t>(u);
                    fourByteIndexOf[u] = index;
                }
            }
        }
        iconv_close(cd);
    }
};

const Extension &extension()
{
    static const Extension x;
    return x;
}

} // namespace

// bytes must not be empty. The order of tries is ASCII, the CP936 double-byte table, Extension's
// double-byte codes, then four-byte sequences, then the single-byte table. A lead byte without a
// matching pair finds kNone in the single-byte table and becomes invalid with length 1, so the
// next byte is tried on its own.
Character firstCharacter(std::string_view bytes)
{
    const Tables &t = tables();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (p[0] < 0x80)
        return {p[0], 1, true};
    if (isLeadByte(p[0]) && bytes.size() >= 2) {
        const unsigned code = p[0] << 8 | p[1];
        if (t.dbcs[code] != kNone)
            return {t.dbcs[code], 2, true};
        const Extension &x = extension();
        if (x.dbcs[code] != kNone)
            return {x.dbcs[code], 2, true};
        // A digit second byte marks a four-byte sequence, since no double-byte trail lies in
        // 0x30..0x39. For example 90 30 81 30 gives index 189000, which is U+10000.
        if (bytes.size() >= 4 && isDigitByte(p[1]) && isLeadByte(p[2]) && isDigitByte(p[3])) {
            const std::uint32_t index = fourByteIndex(p);
            if (index < kBmpFourByteCount && x.fourByte[index] != kNone)
                return {x.fourByte[index], 4, true};
            if (index >= kSupplementaryStart && index - kSupplementaryStart < kSupplementaryCount)
                return {0x10000 + (index - kSupplementaryStart), 4, true};
        }
    }
    if (t.single[p[0]] != kNone)
        return {t.single[p[0]], 1, true};
    // The byte is at least 0x80 here, so the code lands in U+DC80..U+DCFF.
    return {static_cast<char32_t>(0xDC00 + p[0]), 1, false};
}

std::u16string toUtf16(std::string_view bytes)
{
    std::u16string out;
    // One unit per byte is enough except for supplementary characters, which take two units for
    // four bytes.
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Character c = firstCharacter(bytes);
        utf8::appendUtf16(out, c.code);
        bytes.remove_prefix(c.length);
    }
    return out;
}

std::string fromUtf16(std::u16string_view text)
{
    const Tables &t = tables();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<char>(u - 0xDC00));
        } else if (t.encode[u] != 0) {
            const unsigned short code = t.encode[u];
            if (code > 0xFF)
                out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // For example, D800 DC00 gives offset 0, index 189000, and the bytes 90 30 81 30.
            const std::uint32_t offset = (u - 0xD800u) << 10 | (text[i + 1] - 0xDC00u);
            appendFourByte(out, kSupplementaryStart + offset);
            ++i;
        } else if (isSurrogate(u)) {
            out.push_back('?');
        } else {
            // Extension is loaded only for a Basic Multilingual Plane character that Tables lacks.
            const Extension &x = extension();
            if (x.dbcsCode[u] != 0) {
                out.push_back(static_cast<char>(x.dbcsCode[u] >> 8));
                out.push_back(static_cast<char>(x.dbcsCode[u] & 0xFF));
            } else if (x.fourByteIndexOf[u] != kNoIndex) {
                appendFourByte(out, x.fourByteIndexOf[u]);
            } else {
                out.push_back('?');
            }
        }
    }
    return out;
}

std::string fromUtf8(std::string_view utf8)
{
    // A byte that starts no UTF-8 sequence (0x80 or above) goes through as the lone surrogate
    // that fromUtf16 gives back as that byte.
    std::u16string text;
    text.reserve(utf8.size());
    while (!utf8.empty()) {
        const utf8::Character c = utf8::firstCharacter(utf8);
        // Length 0 is how the UTF-8 decoder reports that no sequence starts here.
        if (c.length == 0) {
            text.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(utf8[0])));
            utf8.remove_prefix(1);
        } else {
            utf8::appendUtf16(text, c.code);
            utf8.remove_prefix(c.length);
        }
    }
    return fromUtf16(text);
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    // A Basic Multilingual Plane character of two bytes here becomes at most three UTF-8 bytes.
    out.reserve(bytes.size() * 3 / 2);
    while (!bytes.empty()) {
        const Character c = firstCharacter(bytes);
        if (c.valid)
            utf8::append(out, c.code);
        else
            out.push_back(bytes.front());
        bytes.remove_prefix(c.length);
    }
    return out;
}

} // namespace cp936
