// Child process of test_settings_folder, started from a folder of the test's choosing: prints the
// count it loads from the config.ini beside it and the program folder ("<none>" when it cannot be
// found), then saves the count given; exit code 0 when that was saved.
#include "platform/system.h"
#include "storage/settings_file.h"

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    const std::string out = readSetting(Setting::Count) + "\n" + programFolder().value_or("<none>");
    std::fwrite(out.data(), 1, out.size(), stdout);
    return argc > 1 && writeSetting(Setting::Count, argv[1]) ? 0 : 1;
}
