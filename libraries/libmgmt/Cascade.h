// The level walk shared by counters and gauges: closing ticks into a cascade
// of rings (level 0 one slot per tick, each level above one slot per full
// cycle of the level below), and the choice of the level and slot count that
// answer a window of n ticks. Given the rings, their common size (the base),
// the samples of the closed ticks and the rule that turns a completed cycle
// into the value carried up (its sum or its mean); produces the advanced
// rings. A run of equal samples is written in time bounded by the ring size
// per level, however many ticks it spans, with the same result as writing
// them one by one. No failure besides memory exhaustion; no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace cascade {

// The samples one level receives, in order: the listed values, then
// runCount copies of runValue.
struct Samples {
    std::vector<uint64_t> values;
    uint64_t runValue = 0;
    uint64_t runCount = 0;

    bool empty() const { return values.empty() && runCount == 0; }
};

// Writes the samples into level 0 and carries every completed cycle up,
// appending levels as they receive their first value. carryOf(ring) is the
// value a ring that has just completed a cycle hands to the next level.
template <class Ring, class CarryOf>
void feed(std::vector<Ring>& levels, uint64_t base, Samples samples, CarryOf carryOf)
{
    for (std::size_t level = 0; !samples.empty(); ++level) {
        if (level == levels.size())
            levels.push_back(Ring(base));
        Ring& ring = levels[level];
        Samples next;
        // A ring at slot 0 that has wrapped before is about to overwrite the
        // oldest slot of a completed cycle: that cycle goes up first.
        auto put = [&](uint64_t value) {
            if (ring.slot() == 0 && ring.period() > 0)
                next.values.push_back(carryOf(ring));
            ring.insert(value);
        };
        for (uint64_t value : samples.values)
            put(value);
        // The first ring-size copies of a run are written one by one; then
        // the ring holds nothing but the run's value, so every later cycle
        // carries the same value up and only the count of cycles matters.
        const uint64_t size = ring.size();
        const uint64_t single = samples.runCount < size ? samples.runCount : size;
        for (uint64_t i = 0; i < single; ++i)
            put(samples.runValue);
        const uint64_t rest = samples.runCount - single;
        if (rest > 0) {
            // Writes k = 0 .. rest-1 start at slot (slot + k) % size; those
            // starting at slot 0 carry (the ring has wrapped by now).
            const uint64_t toZero = (size - ring.slot()) % size;
            next.runValue = carryOf(ring);
            next.runCount = rest > toZero ? (rest - 1 - toZero) / size + 1 : 0;
            ring.insert(samples.runValue, rest);
        }
        samples = std::move(next);
    }
}

// The answer to a window of n ticks (n at least 1): the level, the number of
// its slots and the width of one slot in ticks. The level is the lowest one
// whose ring span e satisfies n < 2e; the slots are the whole ring when n
// reaches e, else n counted in whole slots of that level.
struct Window {
    std::size_t level;
    uint64_t slots;
    uint64_t width;

    uint64_t ticks() const { return slots * width; }
};

inline Window chooseWindow(uint64_t base, uint64_t n)
{
    Window window{0, 0, 1};
    uint64_t span = base;
    bool beyond = false; // the span no longer fits 64 bits, so n < span
    while (span <= n / 2) {
        ++window.level;
        window.width = span;
        if (span > UINT64_MAX / base) {
            beyond = true;
            break;
        }
        span *= base;
    }
    window.slots = !beyond && n >= span ? base : n / window.width;
    return window;
}

} // namespace cascade
} // namespace mgmt
} // namespace tamrix
