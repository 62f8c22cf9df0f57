// The process-wide generator of non-cryptographic 32-bit numbers (temporary
// names, boundaries, identifiers): Singleton<StdRandom>::instance(), seeded
// on first use from the clock and the process id. get() is safe from any
// thread (a spin lock around one step). A child forked by Process::create
// reseeds itself, so parent and child do not share a sequence. Never fails.
#pragma once

#include "libbase/Singleton.h"
#include "libbase/Spinlock.h"
#include "libbase/Task.h"

#include <cstdint>

namespace tamrix {
namespace base {

class StdRandom : public Singleton<StdRandom> {
public:
    StdRandom();
    ~StdRandom();

    // 0 to 2^32 - 1.
    std::uint32_t get();

private:
    // The fork hook run in the child.
    class Reseed : public Task {
    public:
        explicit Reseed(StdRandom& random) : m_random(random) {}
        void run() override;

    private:
        StdRandom& m_random;
    };

    static std::uint64_t seed();

    std::uint64_t m_state;
    Spinlock m_lock;
    Reseed m_reseed;
};

} // namespace base
} // namespace tamrix
