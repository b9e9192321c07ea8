// Counts the bytes the program holds through operator new, so that a test
// can tell how far an exchange made the heap grow. Linking allocation_meter.cpp
// into a test program replaces the global operator new and delete of that
// program, the aligned forms included; nothing else changes.
#pragma once

#include <cstddef>

namespace hostile_tests {

// Bytes held now through operator new (what was asked for, not what the
// allocator rounds it up to).
std::size_t HeldBytes();

// From its making on: the highest number of bytes held, less those held at
// the start. Only one meter counts at a time.
class AllocationMeter {
  public:
    AllocationMeter();
    std::size_t PeakGrowth() const;

  private:
    std::size_t start_;
};

}  // namespace hostile_tests
