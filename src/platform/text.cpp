/*
 * Converts between program values and code page 936 text. nextChar walks the text one character at
 * a time, reading some double-byte characters as ASCII characters and the rest as kWide.
 * valueToInt parses a signed decimal through it, wrapping at 32 bits. The valueToText overloads
 * render a truth value, an integer or bytes cut at the first zero byte, and formatNumber rounds a
 * double to a number of decimals and writes it without an exponent.
 */
#include "platform/text.h"

#include "platform/cp936.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Negative, so it never passes the digit, sign or blank tests in valueToInt.
constexpr int kWide = -1; // a double-byte character that stands for no ASCII character

// Reads one character at pos and advances past it: its single-byte form, or kWide.
// Returns false at the end of the text (a lone lead byte at the end counts as the end).
bool nextChar(std::string_view text, size_t &pos, int &ch)
{
    if (pos >= text.size())
        return false;
    auto b = static_cast<unsigned char>(text[pos]);
    if (!cp936::isLeadByte(b)) {
        ch = b;
        ++pos;
        return true;
    }
    if (pos + 1 >= text.size()) {
        // Moving pos to the end makes every later call return false as well.
        pos = text.size();
        return false;
    }
    auto trail = static_cast<unsigned char>(text[pos + 1]);
    pos += 2;
    // Lead byte 0xA3 maps a trail byte t to t - 0x80: 0xA3 0xB5 reads as 0x35, the digit '5', so
    // valueToInt takes such digits too.
    if (b == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
        ch = trail - 0x80;
    else if (b == 0xA1 && trail == 0xA1)
        ch = ' ';
    else if (b == 0xA1 && trail == 0xAB)
        ch = '~';
    else if (b == 0xA1 && (trail == 0xEE || trail == 0xEF))
        ch = '*';
    else
        ch = kWide;
    return true;
}

bool isBlank(int ch)
{
    // Space and bytes 9 to 13, which covers tab, line feed, vertical tab, form feed and carriage
    // return.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

std::string_view upToZero(std::string_view text)
{
    size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

} // namespace

std::int32_t valueToInt(std::string_view text)
{
    text = upToZero(text);
    size_t pos = 0;
    int ch = 0;
    // Blanks are skipped only before the sign: "- 5" reads the sign, stops at the space and yields
    // 0; text with no digits also yields 0.
    bool more = nextChar(text, pos, ch);
    while (more && isBlank(ch))
        more = nextChar(text, pos, ch);
    bool negative = false;
    if (more && (ch == '+' || ch == '-')) {
        negative = ch == '-';
        more = nextChar(text, pos, ch);
    }
    std::uint32_t value = 0;
    while (more && ch >= '0' && ch <= '9') {
        // Overflow wraps modulo 2^32: "4294967297" yields 1.
        value = value * 10u + static_cast<std::uint32_t>(ch - '0');
        more = nextChar(text, pos, ch);
    }
    if (negative)
        value = 0u - value;
    // Two's complement reading of the 32 bits, without an implementation-defined conversion.
    if (value <= 0x7FFFFFFFu)
        return static_cast<std::int32_t>(value);
    // For "2147483648", value 0x80000000 becomes 0 - 0x7FFFFFFF - 1 = -2147483648; for "-5",
    // 0xFFFFFFFB becomes 0x7FFFFFFB - 0x7FFFFFFF - 1 = -5.
    return static_cast<std::int32_t>(value - 0x80000000u) - 0x7FFFFFFF - 1;
}

std::string valueToText(bool value)
{
    return cp936::fromUtf8(value ? "真" : "假");
}

std::string valueToText(std::int32_t value)
{
    return std::to_string(value);
}

std::string valueToText(const std::string &bytes)
{
    return std::string(upToZero(bytes));
}

int textByteLength(std::string_view text)
{
    // Counts bytes, so a double-byte character adds 2.
    return static_cast<int>(text.size());
}

std::string textRepeated(int count, std::string_view text)
{
    std::string out;
    // A count of zero or less, or empty text, gives an empty string.
    if (count <= 0 || text.empty())
        return out;
    out.reserve(static_cast<size_t>(count) * text.size());
    for (int i = 0; i < count; ++i)
        out.append(text);
    return out;
}

std::string formatNumber(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    std::string out;
    if (value != 0.0 && std::isfinite(value)) {
        double scale = std::pow(10.0, decimals);
        // Rounds half away from zero on the magnitude; the 1e-12 lifts a product that binary error
        // puts a hair below .5. For 1.25 with 1 decimal, t is 12.5 plus a bit, k goes from 12 to
        // 13, and the result is 1.3.
        double t = std::fabs(value) * scale + 1e-12;
        double k = std::floor(t);
        if (t - k >= 0.5)
            k += 1.0;
        double rounded = k / scale;
        // A value that rounds to zero, such as -0.004 with 2 decimals, leaves out empty and ends
        // as "0.00", without a sign.
        if (rounded != 0.0) {
            // 13 significant digits, then written out without an exponent.
            char buf[32];
            // rounded is never negative, so the only non-digit characters here are the point and
            // the exponent.
            std::snprintf(buf, sizeof buf, "%.12e", rounded);
            const char *e = std::strchr(buf, 'e');
            int exponent = std::atoi(e + 1);
            std::string digits;
            for (const char *p = buf; p != e; ++p)
                if (*p >= '0' && *p <= '9')
                    digits.push_back(*p);
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
            std::string whole;
            std::string fraction;
            // 0.05 gives digits "5" and exponent -2, so the fraction is "05".
            if (exponent < 0) {
                whole = "0";
                fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
            } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
                // 1500 gives digits "15" and exponent 3, so two zeros are added: "1500".
                whole = digits + std::string(exponent + 1 - digits.size(), '0');
            } else {
                // 12.5 gives digits "125" and exponent 1: "12" and "5".
                whole = digits.substr(0, exponent + 1);
                fraction = digits.substr(exponent + 1);
            }
            if (value < 0)
                out.push_back('-');
            out += whole;
            if (!fraction.empty())
                out += '.' + fraction;
        }
    } else if (value != 0.0) {
        // Infinity and NaN return at once, without the decimal padding.
        out = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        return out;
    }
    if (out.empty())
        out = "0";
    if (decimals > 0) {
        // Only pads with zeros up to the number of decimals and never cuts: "12.5" with 3 decimals
        // gives "12.500", and "1500" with 2 gives "1500.00".
        size_t point = out.find('.');
        if (point == std::string::npos) {
            point = out.size();
            out.push_back('.');
        }
        size_t have = out.size() - point - 1;
        if (have < static_cast<size_t>(decimals))
            out.append(static_cast<size_t>(decimals) - have, '0');
    }
    return out;
}
