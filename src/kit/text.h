// The kit's one crossing between the program's code page 936 byte strings and Qt's QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kit {

QString toQString(std::string_view cp936Bytes);
std::string fromQString(const QString &text);

// A text as a message shows it: a byte of a file name that is not UTF-8, or a byte that starts no
// character, shows as one mark (platform/file_name.h). Not for texts that are read back.
QString toShownQString(std::string_view cp936Bytes);

// A file name as the program carries it (platform/file_name.h) and as Qt names it.
QString fileNameToQString(std::string_view fileName);
std::string fileNameFromQString(const QString &fileName);

// A UTF-8 source literal as code page 936 bytes.
std::string gbk(std::string_view utf8);

} // namespace kit
