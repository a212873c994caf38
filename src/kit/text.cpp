/*
 * Converts between code page 936 byte strings and QString through the platform cp936 helpers. File
 * names go through the platform's file-system name form and Qt's file name encoding.
 */
#include "kit/text.h"

#include "platform/cp936.h"
#include "platform/file_name.h"

#include <QFile>

namespace kit {

QString toQString(std::string_view cp936Bytes)
{
    return QString::fromStdU16String(cp936::toUtf16(cp936Bytes));
}

QString toShownQString(std::string_view cp936Bytes)
{
    return QString::fromStdU16String(shownUtf16(cp936Bytes));
}

std::string fromQString(const QString &text)
{
    // QString's UTF-16 units are viewed in place as char16_t.
    return cp936::fromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), text.size()));
}

QString fileNameToQString(std::string_view fileName)
{
    return QFile::decodeName(QByteArray::fromStdString(toFileSystemName(fileName)));
}

std::string fileNameFromQString(const QString &fileName)
{
    return fromFileSystemName(QFile::encodeName(fileName).toStdString());
}

std::string gbk(std::string_view utf8)
{
    return cp936::fromUtf8(utf8);
}

} // namespace kit
