#pragma once
// Counts heap allocations made through operator new on this thread. The test binary replaces the
// global operator new (AllocationCounter.cpp) so that a test can prove a path allocates nothing.
#include <cstddef>

namespace TestSupport {

size_t AllocationCount();

// Allocations made between construction and Count().
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    size_t Count() const { return AllocationCount() - start_; }

private:
    size_t start_;
};

}  // namespace TestSupport
