#include "app/program_entry.h"
#include "platform/exit_list.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before the toolkit starts its threads.
    prepareToolkit();
    // The program reads no command line, and the toolkit is given none either: its own options
    // (-reverse, -style, -stylesheet, ...) would change the window. Its environment variables
    // still count.
    static char fallbackName[] = "phonegen";
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    int result = programEntry();
    runExitRoutines();
    return result;
}
