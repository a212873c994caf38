// The seven settings kept in config.ini beside the program: section 配置文件, one entry each.
#pragma once

#include <array>
#include <optional>
#include <string>

enum class Setting { CustomMode, Carrier, MiddleMin, MiddleMax, LastMin, LastMax, Count };

// In the order in which they are loaded and saved.
constexpr std::array<Setting, 7> AllSettings = {Setting::CustomMode, Setting::Carrier,
    Setting::MiddleMin, Setting::MiddleMax, Setting::LastMin, Setting::LastMax, Setting::Count};

// programFolder() + "/config.ini", built anew at every call; none when the program's folder
// cannot be found.
std::optional<std::string> configFilePath();

// The entry's value, or its default when the file, the section or the entry is missing, or the
// program's folder cannot be found.
std::string readSetting(Setting setting);
// False when the entry could not be written, also when the program's folder cannot be found. A
// value with blanks at either end, or in quotes, is stored in quotes so that it reads back
// unchanged.
bool writeSetting(Setting setting, const std::string &value);

// Code page 936 texts of the two truth values stored for the custom mode.
std::string trueWord();
