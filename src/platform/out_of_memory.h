// What keeps the out-of-memory report possible: a reserve of memory that the fatal report frees
// for itself, and the catch of a std::bad_alloc that nothing handled.
#pragma once

// Sets aside the reserve and catches an unhandled std::bad_alloc as the fatal out-of-memory
// error. Once, at start-up.
void initOutOfMemoryReport();

// Gives the reserve back, so that the fatal report has memory to work with. Safe to call more
// than once and before initOutOfMemoryReport; allocates nothing.
void releaseEmergencyReserve();

// Keeps down the address space that is reserved but never used, so that under an address-space
// limit (ulimit -v) it remains for the program's data: one malloc arena for all threads (the C
// library reserves 64 MiB for each further one, one per thread that allocates) and 1 MiB stacks
// for the threads started from then on instead of the stack limit's 8 MiB. Before any thread is
// started.
void limitAddressSpaceReserves();
