/*
 * Wraps a connection's protocol so its run never lets an exception out; shutdown goes straight to
 * the protocol.
 */
#include "libserver/ProtocolTask.h"

#include "libserver/Protocol.h"

namespace tamrix {
namespace server {

ProtocolTask::ProtocolTask(base::SharedPtr<Protocol> protocol) : m_protocol(protocol), m_failed(false)
{
}

ProtocolTask::~ProtocolTask() = default;

void ProtocolTask::run()
{
    try {
        m_protocol->run();
    } catch (...) {
        // Only the flag keeps the failure; the exception itself is dropped.
        m_failed = true;
    }
}

void ProtocolTask::shutdown()
{
    m_protocol->shutdown();
}

} // namespace server
} // namespace tamrix
