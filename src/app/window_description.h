// Builds a window's controls from its stored description: a Qt Designer .ui file using the kit's
// control classes.
#pragma once

#include <QString>

class QWidget;

// Creates every control of the description inside window, with its name, place, size, text and
// state, and applies the window's own geometry and caption. False when the description cannot be
// read or names a control class that does not exist; window may then hold some controls.
bool buildWindowFromDescription(QWidget *window, const QString &path);
