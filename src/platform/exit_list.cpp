/*
 * Keeps the registered routines in one function-local list; runExitRoutines swaps the list out
 * first, so a routine registered during the run waits for a later run.
 */
#include "platform/exit_list.h"

#include <vector>

namespace {
std::vector<void (*)()> &exitList()
{
    static std::vector<void (*)()> list;
    return list;
}
} // namespace

void registerExitRoutine(void (*routine)())
{
    exitList().push_back(routine);
}

void runExitRoutines()
{
    std::vector<void (*)()> routines;
    routines.swap(exitList());
    for (auto routine : routines)
        routine();
}

void discardExitRoutines()
{
    exitList().clear();
}
