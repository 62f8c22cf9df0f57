// One TCP connection of the agent: requests follow each other as complete
// BER messages without other framing, and each is answered in order, the
// response flushed at once. A message whose outer length makes it longer
// than MAX_MESSAGE_SIZE is refused before its contents are read; version
// and community are checked before the PDU is decoded. Any failure (a
// message that does not decode or is refused, a response above the size
// bound, no complete request within the idle time-out, a write that takes
// longer than the send time-out, a socket error) ends the connection
// without a word; so does the peer closing it between two messages. After
// shutdown() a request already begun is answered, and the connection waits
// at most DRAIN_TIMEOUT for the next one: a manager that connected to the
// old agent just before its successor took over still gets its answer.
// Whatever is still pending after that is cut at the server's next call.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libserver/Protocol.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
}
namespace net {
class CancelableSocket;
class Socket;
} // namespace net

namespace snmp {
namespace requests {
class MessageProcessor;
}

namespace tcp {

struct ServerConfig;

class Protocol : public server::Protocol {
public:
    // The largest request message, identifier and length octets included.
    static constexpr std::size_t MAX_MESSAGE_SIZE = 65535;
    // Seconds between two looks at the cancelled directions.
    static constexpr double POLL_INTERVAL = 1.0;
    // Seconds a stopping connection waits for a further request.
    static constexpr double DRAIN_TIMEOUT = 1.0;

    Protocol(base::SharedPtr<net::Socket> socket, base::SharedPtr<requests::MessageProcessor> processor,
             const ServerConfig& config);
    ~Protocol() override;

    void run() override;
    void shutdown() override;

private:
    void serve();
    // Waits for the next request; false when the peer closed.
    bool awaitRequest(io::InputStream& input);
    void leaveIdle();
    void send(const std::vector<unsigned char>& bytes);

    base::SharedPtr<net::CancelableSocket> m_socket;
    base::SharedPtr<requests::MessageProcessor> m_processor;
    base::Timeout m_idleTimeout;
    base::Timeout m_sendTimeout;
    std::mutex m_mutex;
    bool m_idle;     // guarded by m_mutex
    bool m_stopping; // guarded by m_mutex
    bool m_cancelled; // guarded by m_mutex
    bool m_forced;    // guarded by m_mutex
    base::Timestamp m_stopped; // guarded by m_mutex
};

} // namespace tcp
} // namespace snmp
} // namespace tamrix
