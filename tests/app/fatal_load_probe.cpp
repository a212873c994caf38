// Starts the program with a window description that cannot be loaded. An exit routine that ran
// would print a marker.
#include "app/program_entry.h"
#include "platform/exit_list.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    registerExitRoutine([] { std::puts("exit routine ran"); });
    int result = programEntry(QStringLiteral(":/no-such-window.ui"));
    runExitRoutines();
    return result;
}
