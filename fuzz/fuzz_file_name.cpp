// Fuzz target for the file-name conversions (platform/file_name.h). The input is taken as a name
// on disk and as a text the program carries. Every conversion ends (a hang is a finding), any name
// comes back unchanged, a text of whole characters comes back unchanged, and a message shows a
// name as its UTF-8 characters with one mark for each byte that is not UTF-8.
#include "platform/cp936.h"
#include "platform/file_name.h"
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
        std::fprintf(stderr, "fuzz_file_name: %s\n", what);
        std::abort();
    }
}

// Surrogates come only in pairs, high then low.
bool pairedSurrogates(const std::u16string &text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xDC00 && u <= 0xDFFF)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

bool isUtf8(std::string_view s)
{
    while (!s.empty()) {
        const std::size_t length = utf8Model::wellFormedLength(s);
        if (length == 0)
            return false;
        s.remove_prefix(length);
    }
    return true;
}

void asNameOnDisk(std::string_view name)
{
    const std::string text = fromFileSystemName(name);
    check(toFileSystemName(text) == name, "name does not come back");
    check(fromFileSystemName(toFileSystemName(text)) == text, "carried name does not come back");

    std::u16string shown;
    for (std::string_view rest = name; !rest.empty();) {
        const std::size_t length = utf8Model::wellFormedLength(rest);
        if (length == 0) {
            shown += char16_t(0xFFFD);
            rest.remove_prefix(1);
        } else {
            utf8Model::appendUtf16(shown, utf8Model::codeOf(rest, length));
            rest.remove_prefix(length);
        }
    }
    check(shownUtf16(text) == shown, "name shown other than as its characters and marks");
}

void asCarriedText(std::string_view text)
{
    bool whole = true;
    for (std::string_view rest = text; !rest.empty();) {
        const cp936::Character c = cp936::firstCharacter(rest);
        whole = whole && c.valid;
        rest.remove_prefix(c.length);
    }
    const std::string name = toFileSystemName(text);
    const std::u16string shown = shownUtf16(text);
    check(pairedSurrogates(shown), "lone surrogate shown");
    if (whole) {
        check(isUtf8(name), "text of whole characters gives a name that is not UTF-8");
        check(fromFileSystemName(name) == text, "text does not come back");
        check(shown == cp936::toUtf16(text), "text shown other than as its characters");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    asNameOnDisk(bytes);
    asCarriedText(bytes);
    return 0;
}
