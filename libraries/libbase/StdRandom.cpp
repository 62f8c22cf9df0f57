/*
 * Seeds the state when constructed and registers a fork hook that reseeds the child; get() and the
 * hook both touch m_state only under m_lock.
 */
#include "libbase/StdRandom.h"

#include "libbase/AtFork.h"
#include "libbase/LinearCongruential.h"
#include "libbase/Timestamp.h"
#include "libbase/posix/Process.h"

namespace tamrix {
namespace base {

StdRandom::StdRandom() : m_state(seed()), m_reseed(*this)
{
    AtFork::install(AT_FORK_CHILD, &m_reseed);
}

StdRandom::~StdRandom()
{
    AtFork::remove(AT_FORK_CHILD, &m_reseed);
}

std::uint64_t StdRandom::seed()
{
    const std::uint64_t now = static_cast<std::uint64_t>(Timestamp::now().seconds());
    const std::uint64_t pid = Process::self().pid();
    // Multiplying the pid by 32769 spreads it over higher bits before the clock is mixed in: pid 2
    // at second 0 gives 65538.
    return now ^ (pid + pid * 32768);
}

std::uint32_t StdRandom::get()
{
    m_lock.lock();
    const std::uint32_t value = LinearCongruential::step(m_state);
    m_lock.unlock();
    return value;
}

void StdRandom::Reseed::run()
{
    // The child has a new process id, hence a new seed.
    const std::uint64_t fresh = seed();
    m_random.m_lock.lock();
    m_random.m_state = fresh;
    m_random.m_lock.unlock();
}

} // namespace base
} // namespace tamrix
