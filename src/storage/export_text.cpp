#include "storage/export_text.h"

#include "platform/text.h"

std::string buildExportText(ExportSource &source)
{
    std::string text;
    const int n = source.entryCount();
    for (int i = 1; i <= n; ++i) {
        const int width = textByteLength(source.countBoxText());
        const std::string serial = source.serial(i);
        // Both lengths fit in an int, so the difference is exact.
        text += textRepeated(width - textByteLength(serial), "0");
        text += serial;
        text += "        ";
        text += source.number(i);
        text += "\r\n";
    }
    return text;
}
