/*
 * Reads and sets one key of an INI-style profile held as code page 936 bytes, matching section and
 * key names with ASCII letters in either case and double-byte characters only byte for byte.
 * LineReader splits the bytes into lines at CR, LF or CRLF and sorts each into blank, comment,
 * section header, entry or other. findSection moves the reader to the first header of a name, and
 * the read and write functions go on from there up to the next header. readConfigItem loads the
 * file with loadFile and hands its bytes, or none, to readProfileItem. writeConfigItem loads the
 * file, rebuilds its bytes with writeProfileItem and hands them whole to writeBytesToFile.
 */
#include "platform/private_profile.h"

#include "platform/cp936.h"
#include "platform/file_name.h"
#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The read buffer holds 10240 bytes with the terminating zero byte.
constexpr size_t kMaxValueBytes = 10239;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

// The second byte a lead byte may take; after a lead byte outside these ranges, the lead byte
// counts as a character of its own.
bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// Bytes of the character at i: a lead byte and a valid trail byte are one character.
size_t charLength(std::string_view s, size_t i)
{
    // A lead byte as the last byte of s, or before an invalid trail byte, is one character.
    if (cp936::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()
        && isTrailByte(static_cast<unsigned char>(s[i + 1])))
        return 2;
    return 1;
}

// Arguments are C strings: they end at the first zero byte.
std::string_view cString(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

std::string_view skipControlPrefix(std::string_view s)
{
    size_t i = 0;
    // Strips bytes 0x01 to 0x20 at the start; only the read paths do this, while writeProfileItem
    // trims spaces alone.
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x01
        && static_cast<unsigned char>(s[i]) <= 0x20)
        ++i;
    return s.substr(i);
}

std::string_view trimSpaces(std::string_view s)
{
    // Only ' ' is trimmed, not tabs; a name of spaces alone becomes empty.
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Trail bytes are never blanks, so trimming works byte by byte.
std::string_view trimBlanks(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    size_t e = s.size();
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters match in either case; double-byte characters only as they are.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size();) {
        size_t n = charLength(a, i);
        if (n != charLength(b, i))
            return false;
        // "Abc" and "aBC" match; two double-byte characters must match in both bytes.
        if (n == 1 ? foldAscii(a[i]) != foldAscii(b[i]) : a.substr(i, 2) != b.substr(i, 2))
            return false;
        i += n;
    }
    return true;
}

std::string_view cutToBuffer(std::string_view s)
{
    if (s.size() <= kMaxValueBytes)
        return s;
    // Stops before a character that would cross the limit, so a double-byte character starting at
    // byte 10238 is dropped whole and 10238 bytes are kept.
    size_t i = 0;
    while (i < s.size()) {
        size_t n = charLength(s, i);
        if (i + n > kMaxValueBytes)
            break;
        i += n;
    }
    return s.substr(0, i);
}

// One line of the file: its content [begin, end) and its line end [end, next).
struct Line {
    // Lines are classified by their first byte that is not a blank, so an indented ";" is still a
    // comment.
    enum Kind { Blank, Comment, Section, Entry, Other };
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    Kind kind = Blank;
    std::string_view name; // section name or key
    std::string_view value; // raw value of an entry, after the first "="
};

class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text)
    {
    }

    bool next(Line &line)
    {
        if (pos_ >= text_.size())
            return false;
        // Resets the fields so that a name or value from the previous line never carries over.
        line = Line{};
        line.begin = pos_;
        size_t end = text_.find_first_of("\r\n", pos_);
        line.end = end == std::string_view::npos ? text_.size() : end;
        line.next = line.end;
        // CRLF is one line end, but LF followed by CR is two: "a\n\rb" gives "a", an empty line
        // and "b".
        if (line.next < text_.size() && text_[line.next] == '\r')
            ++line.next;
        if (line.next < text_.size() && text_[line.next] == '\n')
            ++line.next;
        pos_ = line.next;
        classify(line, text_.substr(line.begin, line.end - line.begin));
        return true;
    }

private:
    static void classify(Line &line, std::string_view s)
    {
        size_t i = 0;
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i == s.size()) {
            line.kind = Line::Blank;
        } else if (s[i] == ';') {
            line.kind = Line::Comment;
        } else if (s[i] == '[') {
            line.kind = Line::Section;
            size_t b = i + 1;
            size_t e = b;
            // Steps by characters, since ']' (0x5D) falls in the trail-byte range and may be the
            // second byte of a character; without a ']', the name runs to the end of the line, and
            // bytes after the ']' are ignored.
            while (e < s.size() && s[e] != ']')
                e += charLength(s, e);
            line.name = trimBlanks(s.substr(b, e - b));
        } else {
            // '=' (0x3D) is below every trail byte, so this byte search cannot split a character;
            // only the first '=' separates, and later ones belong to the value.
            size_t eq = s.find('=');
            if (eq == std::string_view::npos) {
                line.kind = Line::Other;
                return;
            }
            line.kind = Line::Entry;
            line.name = trimBlanks(s.substr(0, eq));
            line.value = s.substr(eq + 1);
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Finds the first section of that name; on success line is its header line.
bool findSection(LineReader &reader, std::string_view section, Line &line)
{
    // On success the reader stands just after the header; a later section of the same name is
    // never read or written.
    while (reader.next(line))
        if (line.kind == Line::Section && sameName(line.name, section))
            return true;
    return false;
}

std::string_view unquote(std::string_view value)
{
    value = trimBlanks(value);
    // Only a matching pair of quotes is removed, after blanks are trimmed: "'a'" gives a, but "'a"
    // and a lone quote stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string withoutTrailingSpaces(std::string_view s)
{
    size_t e = s.find_last_not_of(' ');
    return std::string(e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1));
}

enum class Load { Ok, Missing, NotAFile, Failed };

// Only a regular file is read. A FIFO, a device, a folder or a link to one is never read from:
// it is told apart before it is opened, and opened without blocking in case it was swapped in
// between.
Load loadFile(const std::string &path, std::string &bytes)
{
    // stat follows links, so a link to a regular file is read; ENOENT and ENOTDIR mean the file is
    // missing, and any other error is a failure.
    const std::string name = toFileSystemName(path);
    struct stat st { };
    if (::stat(name.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Load::Missing : Load::Failed;
    if (!S_ISREG(st.st_mode))
        return Load::NotAFile;
    // O_NONBLOCK keeps open from waiting on a FIFO swapped in after stat, and fstat then rejects
    // it.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Load::Missing : Load::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Load::NotAFile;
    }
    bytes.clear();
    char buf[65536];
    Load result = Load::Ok;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried, not counted as a failure.
            if (errno == EINTR)
                continue;
            result = Load::Failed;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return result;
}

} // namespace

std::string readProfileItem(std::optional<std::string_view> profile, std::string_view section,
    std::string_view key, std::string_view defaultValue)
{
    // The names are cut at a zero byte, stripped of leading control bytes and trimmed of spaces,
    // so "\t Main " looks up Main; an empty name gives an empty result, not the default.
    section = trimSpaces(skipControlPrefix(cString(section)));
    key = trimSpaces(skipControlPrefix(cString(key)));
    if (section.empty() || key.empty())
        return {};
    auto fallback
        = [&] { return std::string(cutToBuffer(withoutTrailingSpaces(cString(defaultValue)))); };
    if (!profile)
        return fallback();

    LineReader reader(*profile);
    Line line;
    if (!findSection(reader, section, line))
        return fallback();
    // Only entries up to the next header belong to the section; the first matching key wins.
    while (reader.next(line)) {
        if (line.kind == Line::Section)
            break;
        if (line.kind == Line::Entry && sameName(line.name, key))
            return std::string(cutToBuffer(cString(unquote(line.value))));
    }
    return fallback();
}

std::string writeProfileItem(std::string_view profile, std::string_view section,
    std::string_view key, std::string_view value)
{
    section = trimSpaces(cString(section));
    key = trimSpaces(cString(key));
    value = cString(value);
    std::string out(profile);

    LineReader reader(profile);
    Line line;
    if (!findSection(reader, section, line)) {
        // A missing section goes at the end, after a line end if the file lacks one: "a=1" becomes
        // "a=1\r\n[S]\r\nk=v\r\n".
        if (!out.empty() && out.back() != '\r' && out.back() != '\n')
            out += "\r\n";
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        return out;
    }

    // Blank and comment lines do not move last, so blank lines and comments after the section's
    // last entry stay after the new key.
    Line last = line; // the last entry line of the section, or its header
    while (reader.next(line)) {
        if (line.kind == Line::Section)
            break;
        if (line.kind == Line::Entry && sameName(line.name, key)) {
            // The key keeps its spelling from the file, and the whole line, its line end included,
            // becomes name=value with CRLF.
            std::string replaced(line.name);
            replaced.append("=").append(value).append("\r\n");
            out.replace(line.begin, line.next - line.begin, replaced);
            return out;
        }
        if (line.kind == Line::Entry || line.kind == Line::Other)
            last = line;
    }
    // When the last line ends the file without a line end, one is added before the new entry.
    std::string added = last.next == last.end ? "\r\n" : "";
    added.append(key).append("=").append(value).append("\r\n");
    out.insert(last.next, added);
    return out;
}

std::string readConfigItem(const std::string &path, const std::string &section,
    const std::string &key, const std::string &defaultValue)
{
    std::string_view file = skipControlPrefix(cString(path));
    // Emptiness is checked before spaces are trimmed; readProfileItem trims them and returns an
    // empty string for a name of spaces alone.
    if (file.empty() || skipControlPrefix(cString(section)).empty()
        || skipControlPrefix(cString(key)).empty())
        return {};
    std::string bytes;
    if (loadFile(std::string(file), bytes) != Load::Ok)
        return readProfileItem(std::nullopt, section, key, defaultValue);
    return readProfileItem(std::string_view(bytes), section, key, defaultValue);
}

bool writeConfigItem(const std::string &path, const std::string &section, const std::string &key,
    const std::string &value)
{
    std::string file(cString(path));
    std::string bytes;
    switch (loadFile(file, bytes)) {
    // A file that exists but cannot be read, or is not a regular file, is left alone; a missing
    // one is created with just the new section.
    case Load::Failed:
    case Load::NotAFile:
        return false;
    case Load::Missing:
        bytes.clear();
        break;
    case Load::Ok:
        break;
    }
    return writeBytesToFile(file, writeProfileItem(bytes, section, key, value));
}
