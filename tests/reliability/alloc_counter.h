// Counts the heap allocations of the whole test process, the plug-in library it loads included:
// the test executable replaces the global operator new and delete.
#pragma once

namespace reliability {

// Allocations made since the process started.
long AllocationCount();
// Allocations not yet freed.
long LiveAllocations();

}  // namespace reliability
