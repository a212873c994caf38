// The text of an export: one line per entry, the serial zero-filled to the byte length of the
// count box's text, eight spaces, the number, CR LF.
#pragma once

#include <string>

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int entryCount() = 0;
    // Entries count from 1.
    virtual std::string serial(int entry) = 0;
    virtual std::string number(int entry) = 0;
    // The count box's text as it stands now; read anew for every line.
    virtual std::string countBoxText() = 0;
};

std::string buildExportText(ExportSource &source);
