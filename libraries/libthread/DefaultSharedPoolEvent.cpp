/*
 * Forwards wait and signal to one condition bound to the event's mutex(); a wait blocks the whole
 * calling thread.
 */
#include "libthread/DefaultSharedPoolEvent.h"

namespace tamrix {
namespace thread {

DefaultSharedPoolEvent::DefaultSharedPoolEvent()
    : m_condition(mutex())
{
}

DefaultSharedPoolEvent::~DefaultSharedPoolEvent() = default;

void DefaultSharedPoolEvent::wait()
{
    m_condition.wait();
}

void DefaultSharedPoolEvent::signal()
{
    m_condition.signal();
}

} // namespace thread
} // namespace tamrix
