// What keeps the out-of-memory report possible: a reserve of memory that the fatal report frees
// for itself, and the catch of a std::bad_alloc that nothing handled.
#pragma once

// Sets aside the reserve and catches an unhandled std::bad_alloc as the fatal out-of-memory
// error. Once, at start-up.
void initOutOfMemoryReport();

// Gives the reserve back, so that the fatal report has memory to work with. Safe to call more
// than once and before initOutOfMemoryReport; allocates nothing.
void releaseEmergencyReserve();
