// config.ini access with the semantics of the Windows private-profile functions, on code page
// 936 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of key in section, or defaultValue when the file, the section or the key is missing.
// Cut to 10239 bytes at a character boundary.
std::string readConfigItem(const std::string &path, const std::string &section,
    const std::string &key, const std::string &defaultValue);

// Sets the value (creating file, section or key as needed), leaving every other byte as it was.
// False when the file cannot be written; it is then unchanged.
bool writeConfigItem(const std::string &path, const std::string &section, const std::string &key,
    const std::string &value);

// The same two on profile bytes in memory. For reading, no bytes stands for a missing or
// unreadable file; writing returns the new bytes of the file.
std::string readProfileItem(std::optional<std::string_view> profile, std::string_view section,
    std::string_view key, std::string_view defaultValue);
std::string writeProfileItem(std::string_view profile, std::string_view section,
    std::string_view key, std::string_view value);
