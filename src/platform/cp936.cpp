#include "platform/cp936.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

namespace cp936 {
namespace {

constexpr char16_t kNone = 0;

// Both directions as tables, filled once from the C library's converter.
struct Tables {
    std::array<char16_t, 256> single{}; // bytes 0x00..0xFF on their own
    std::vector<char16_t> dbcs = std::vector<char16_t>(256 * 256, kNone); // lead << 8 | trail
    std::vector<unsigned short> encode = std::vector<unsigned short>(65536, 0); // 0 = unmapped

    Tables()
    {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        auto convert = [cd](const char *in, size_t inLen) -> char16_t {
            char out[8];
            char *inPtr = const_cast<char *>(in);
            char *outPtr = out;
            size_t inLeft = inLen;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            if (rc == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2)
                return kNone;
            return static_cast<char16_t>(
                static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        };
        for (int b = 0; b < 0x80; ++b)
            single[b] = static_cast<char16_t>(b);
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
                if (u == kNone || (u >= 0xD800 && u <= 0xDFFF))
                    continue;
                dbcs[lead << 8 | trail] = u;
                if (encode[u] == 0)
                    encode[u] = static_cast<unsigned short>(lead << 8 | trail);
            }
        }
        for (int b = 0x80; b < 0x100; ++b)
            if (single[b] != kNone && encode[single[b]] == 0)
                encode[single[b]] = static_cast<unsigned short>(b);
        iconv_close(cd);
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

std::string convertUtf8(std::string_view in, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.resize(in.size() * 2 + 8);
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // Invalid or incomplete input: pass the byte through and go on.
        if (outLeft == 0)
            continue;
        *outPtr++ = *inPtr++;
        --outLeft;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    iconv_close(cd);
    return out;
}

} // namespace

std::u16string toUtf16(std::string_view bytes)
{
    const Tables &t = tables();
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(b);
            continue;
        }
        if (isLeadByte(b) && i + 1 < bytes.size()) {
            auto trail = static_cast<unsigned char>(bytes[i + 1]);
            char16_t u = t.dbcs[b << 8 | trail];
            if (u != kNone) {
                out.push_back(u);
                ++i;
                continue;
            }
        }
        char16_t u = t.single[b];
        out.push_back(u != kNone ? u : static_cast<char16_t>(0xDC00 + b));
    }
    return out;
}

std::string fromUtf16(std::u16string_view text)
{
    const Tables &t = tables();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<char>(u - 0xDC00));
        } else if (t.encode[u] != 0) {
            unsigned short code = t.encode[u];
            if (code > 0xFF)
                out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else {
            // A surrogate pair is one character the code page lacks.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] <= 0xDFFF)
                ++i;
            out.push_back('?');
        }
    }
    return out;
}

std::string fromUtf8(std::string_view utf8)
{
    return convertUtf8(utf8, "CP936", "UTF-8");
}

std::string toUtf8(std::string_view bytes)
{
    return convertUtf8(bytes, "UTF-8", "CP936");
}

} // namespace cp936
