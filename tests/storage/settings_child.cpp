// Child process of test_settings_folder, started from a folder of the test's choosing: prints the
// count it loads from the config.ini beside it and the program folder, then saves the count given.
#include "platform/system.h"
#include "storage/settings_file.h"

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    const std::string out = readSetting(Setting::Count) + "\n" + programFolder();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return argc > 1 && writeSetting(Setting::Count, argv[1]) ? 0 : 1;
}
