// The program's own first statement, called once after the application object exists.
#pragma once

#include <QString>

// What the toolkit must be told before the application object exists; the first call in main().
void prepareToolkit();

// Creates ResultNumbers, registers its release, loads and shows the main window from the stored
// window description and runs the message loop until the window is gone. Returns 0.
int programEntry(const QString &windowDescription = QStringLiteral(":/mainwindow.ui"));
