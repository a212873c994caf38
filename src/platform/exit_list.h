// Routines run once, in registration order, when the program ends normally.
#pragma once

void registerExitRoutine(void (*routine)());
// Runs the registered routines once each, then empties the list.
void runExitRoutines();
// Forgets the routines without running them (a fatal end).
void discardExitRoutines();
