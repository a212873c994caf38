#include "app/program_entry.h"

#include <QApplication>

int programEntry(const QString &)
{
    return QApplication::exec();
}
