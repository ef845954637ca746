// The global operator new replaced by one that counts every allocation
// (counting_new.cpp), for the allocation test.
#pragma once

namespace talmorven::testing {

// Allocations through the global operator new since the program started.
long AllocationsSoFar();

}  // namespace talmorven::testing
