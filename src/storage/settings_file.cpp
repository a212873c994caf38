/*
 * Maps each Setting to a fixed key and default in the 配置文件 section of config.ini, through the
 * private-profile reader and writer. Keys, defaults and the section are UTF-8 literals converted
 * to code page 936 at every call. Writes quote values that the reader would otherwise trim or
 * unquote.
 */
#include "storage/settings_file.h"

#include "platform/cp936.h"
#include "platform/private_profile.h"
#include "platform/system.h"

namespace {

struct Entry {
    const char *key;
    const char *defaultValue;
};

Entry entryOf(Setting setting)
{
    switch (setting) {
    case Setting::CustomMode:
        return {"自定义模式", "真"};
    case Setting::Carrier:
        return {"运营商", "1"};
    case Setting::MiddleMin:
        return {"中最小值", "1"};
    case Setting::MiddleMax:
        return {"中最大值", "9999"};
    case Setting::LastMin:
        return {"后最小值", "1"};
    case Setting::LastMax:
        return {"后最大值", "9999"};
    case Setting::Count:
        return {"生成次数", "100"};
    }
    // Reached only for a value outside the seven enumerators.
    return {"", ""};
}

std::string section()
{
    return cp936::fromUtf8("配置文件");
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

// The reader trims blanks around a value and drops a pair of quotes around it; such a value is
// written in quotes so that it reads back as it was.
std::string protectedValue(const std::string &value)
{
    if (value.empty())
        return value;
    // A value is quoted when it has a blank at either end, or when it already sits between
    // matching quotes. For example, "  5" is stored as "\"  5\"" and 'a' as "\"'a'\"".
    const bool edgeBlank = isBlank(value.front()) || isBlank(value.back());
    // A single quote character alone (size 1) is neither quoted nor blank-edged, so it is stored
    // as it is.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front();
    return edgeBlank || quoted ? '"' + value + '"' : value;
}

} // namespace

std::optional<std::string> configFilePath()
{
    const std::optional<std::string> folder = programFolder();
    if (!folder)
        return std::nullopt;
    return *folder + "/config.ini";
}

std::string readSetting(Setting setting)
{
    const Entry entry = entryOf(setting);
    const std::optional<std::string> path = configFilePath();
    // Without the program's folder the default is returned without touching any file, still
    // converted to code page 936.
    if (!path)
        return cp936::fromUtf8(entry.defaultValue);
    return readConfigItem(
        *path, section(), cp936::fromUtf8(entry.key), cp936::fromUtf8(entry.defaultValue));
}

bool writeSetting(Setting setting, const std::string &value)
{
    const std::optional<std::string> path = configFilePath();
    // The short-circuit writes nothing when there is no path.
    return path
        && writeConfigItem(
            *path, section(), cp936::fromUtf8(entryOf(setting).key), protectedValue(value));
}

// Only the true word is built here; callers compare a stored custom-mode value against it.
std::string trueWord()
{
    return cp936::fromUtf8("真");
}
