#pragma once
// Counts the C++ heap allocations of the whole program, so a benchmark can
// report how many one frame makes. Every benchmark program links
// AllocationCount.cpp, which replaces the global operator new. Allocations
// made by C libraries (SDL, the GL driver, Box2D's block allocator) go
// through malloc and are not counted.

namespace bench {

long long Allocations();

}  // namespace bench
