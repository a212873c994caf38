// File names between the program's texts and the file system. The program carries a file name as
// it carries any text (cp936.h); the file system holds UTF-8 bytes. A byte of a name on disk that
// is not part of UTF-8 is carried as a four-byte sequence that GB18030 gives to no character, so
// that every name on disk comes back unchanged.
#pragma once

#include <string>
#include <string_view>

// The program's text of a name as the file system holds it.
std::string fromFileSystemName(std::string_view name);

// The bytes for the file system of a name the program carries; the inverse of fromFileSystemName.
std::string toFileSystemName(std::string_view fileName);

// A text that may hold file names, as a message shows it: its characters, with one mark U+FFFD
// for each byte of a name on disk that is not part of UTF-8 and for each byte that starts no
// character of the text. Only for showing: the marks do not convert back.
std::u16string shownUtf16(std::string_view text);
