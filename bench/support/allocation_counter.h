#pragma once
// Counts every allocation of the process: linking allocation_counter.cpp replaces the global operator
// new and delete, so a benchmark can show that a hot path allocates nothing.
#include <cstddef>

namespace zv::bench {

// The number of allocations made so far by the whole process.
std::size_t allocations() noexcept;

}  // namespace zv::bench
