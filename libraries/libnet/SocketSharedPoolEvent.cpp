#include "libnet/SocketSharedPoolEvent.h"

#include "libnet/SocketCondition.h"

namespace tamrix {
namespace net {

SocketSharedPoolEvent::SocketSharedPoolEvent(SocketFactory& factory)
    : m_condition(new SocketCondition(mutex(), factory))
{
}

// The condition goes before the base's mutex it is bound to.
SocketSharedPoolEvent::~SocketSharedPoolEvent() = default;

void SocketSharedPoolEvent::wait()
{
    m_condition->wait();
}

void SocketSharedPoolEvent::signal()
{
    m_condition->signal();
}

} // namespace net
} // namespace tamrix
