// One connection of the engine's local connection proxy, served on a thread
// of its own in the proxy child. It answers the session's connect request
// itself (a default response: no encryption, no key), after checking the
// token the engine's sessions send; then it reads one request at a time,
// relays it upstream and writes back the upstream's response, error
// statuses included. Ping, report, mail actions, noc report, features and
// update are relayed; anything else, a second connect request, a missing
// or wrong token, a malformed, truncated or oversized request, a request
// that does not arrive within the data time-out once its first byte has,
// and any upstream failure end the connection without an answer.
//
// Limits: the connect request body CONNECT_REQUEST_LIMIT, a relayed
// request's body the settings' maxRequestSize; each request must arrive
// and its response leave within the settings' data time-out. Between
// requests the connection may stay silent as long as it likes: the stop
// flag (shutdown) is looked at every IDLE_WAIT seconds.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libsdk/ProxySettings.h"
#include "libserver/Protocol.h"

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io
namespace sdk {

class ProxyUpstream;

class ConnectionProxy : public server::Protocol {
public:
    // A connect request holds a key and a few short texts.
    static constexpr std::uint64_t CONNECT_REQUEST_LIMIT = 64 * 1024;
    // Seconds.
    static constexpr double IDLE_WAIT = 1.0;

    ConnectionProxy(base::SharedPtr<net::Socket> socket, ProxyUpstream& upstream, const ProxySettings& settings);
    ~ConnectionProxy() override;
    ConnectionProxy(const ConnectionProxy&) = delete;
    ConnectionProxy& operator=(const ConnectionProxy&) = delete;

    // base::Task: never throws; the connection has ended when it returns.
    void run() override;
    // server::Protocol
    void shutdown() override;

private:
    // False when the client is no engine of ours.
    bool connect();
    void proxy();
    // Reads a request of that kind, relays it and writes the response.
    template <class RequestType, class ResponseType>
    void relay();

    ProxyUpstream& m_upstream;
    const ProxySettings m_settings;
    base::UniquePtr<io::InputStream> m_input;
    base::UniquePtr<io::OutputStream> m_output;
    std::atomic<bool> m_stop;
};

} // namespace sdk
} // namespace tamrix
