#include "app/program_entry.h"
#include "platform/exit_list.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int result = programEntry();
    runExitRoutines();
    return result;
}
