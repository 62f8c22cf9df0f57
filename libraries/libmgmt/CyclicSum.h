// A ring of counts, one slot per time step: the slot history of one level of
// a counter. Given the ring size (at least 1) and values to write in turn;
// produces the sum of the newest slots, where it stands (next slot) and how
// often it has wrapped. Sums wrap modulo 2^64. A size of 0 is an assertion
// failure. A copyable value; no locking.
#pragma once

#include <cstdint>
#include <vector>

namespace tamrix {
namespace mgmt {

class CyclicSum {
public:
    explicit CyclicSum(uint64_t n);

    // Writes the value at the write position and moves on.
    void insert(uint64_t value);
    // insert(value) count times; touches at most size() slots.
    void insert(uint64_t value, uint64_t count);

    // The next slot to write.
    uint64_t slot() const { return m_slot; }
    // How many times the write position has wrapped to slot 0.
    uint64_t period() const { return m_period; }
    uint64_t size() const { return m_values.size(); }

    // The sum of the n slots written most recently (all slots when n is at
    // least the size).
    uint64_t result(uint64_t n) const;

private:
    uint64_t m_period;
    uint64_t m_slot;
    std::vector<uint64_t> m_values;
};

} // namespace mgmt
} // namespace tamrix
