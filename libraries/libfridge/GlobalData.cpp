/*
 * Holds the two limits behind one mutex. reconfigure sets both under a single lock, but each
 * getter takes the lock separately, so two getter calls in a row can straddle a reconfigure and
 * return one old and one new limit.
 */
#include "libfridge/GlobalData.h"

#include <mutex>

namespace tamrix {
namespace fridge {

GlobalData::GlobalData(std::uint32_t maxFrozenMails, std::uint32_t maxActive)
    : m_maxFrozenMails(maxFrozenMails), m_maxActive(maxActive)
{
}

std::uint32_t GlobalData::maxFrozenMails() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_maxFrozenMails;
}

std::uint32_t GlobalData::maxActive() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_maxActive;
}

void GlobalData::reconfigure(std::uint32_t maxFrozenMails, std::uint32_t maxActive)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_maxFrozenMails = maxFrozenMails;
    m_maxActive = maxActive;
}

} // namespace fridge
} // namespace tamrix
