#include "libsdk/ConnectionProxy.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libsdk/ProxyException.h"
#include "libsdk/ProxyUpstream.h"
#include "libsvproto/ConnectRequest.h"
#include "libsvproto/ConnectResponse.h"
#include "libsvproto/FeatureRequest.h"
#include "libsvproto/FeatureResponse.h"
#include "libsvproto/MailActionRequest.h"
#include "libsvproto/MailActionResponse.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/PingRequest.h"
#include "libsvproto/PingResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

#include <exception>

namespace tamrix {
namespace sdk {

namespace {

// Whether two texts are equal, in a time that tells nothing of where they
// differ.
bool sameToken(const std::string& given, const std::string& expected)
{
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

} // namespace

constexpr std::uint64_t ConnectionProxy::CONNECT_REQUEST_LIMIT;
constexpr double ConnectionProxy::IDLE_WAIT;

ConnectionProxy::ConnectionProxy(base::SharedPtr<net::Socket> socket, ProxyUpstream& upstream,
                                 const ProxySettings& settings)
    : server::Protocol(socket),
      m_upstream(upstream),
      m_settings(settings),
      m_input(new io::InputStream(base::SharedPtr<io::Device>(socket))),
      m_output(new io::OutputStream(base::SharedPtr<io::Device>(socket))),
      m_stop(false)
{
}

// The streams, members of this class, go before the socket of the base.
ConnectionProxy::~ConnectionProxy() = default;

void ConnectionProxy::run()
{
    try {
        if (!connect())
            return;
        net::Socket& connection = *socket();
        while (!m_stop) {
            if (m_input->unread() == 0) {
                connection.setConnectionTimeout(base::Timeout());
                try {
                    base::Timeout idle(IDLE_WAIT);
                    connection.wait(net::IoFlags(net::IO_READ), &idle);
                } catch (const net::OperationTimedOut&) {
                    continue;
                }
            }
            // From the first byte on, a request that stalls ends the
            // connection: a later pass would take its middle for a new one.
            connection.setConnectionTimeout(m_settings.dataTimeout);
            proxy();
            m_output->flush();
        }
    } catch (const std::exception&) {
        // The client sees the connection end and fails over as it does
        // for a server that went away; the socket closes with this object.
    }
}

void ConnectionProxy::shutdown()
{
    m_stop = true;
}

bool ConnectionProxy::connect()
{
    socket()->setConnectionTimeout(m_settings.dataTimeout);
    svproto::ConnectRequest request;
    request.deserialize(*m_input, CONNECT_REQUEST_LIMIT);
    if (!sameToken(request.connectText, m_settings.token))
        return false;
    svproto::ConnectResponse response;
    response.serialize(*m_output);
    m_output->flush();
    return true;
}

void ConnectionProxy::proxy()
{
    const std::int64_t start = m_input->tell();
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    *m_input >> io::input_shims::be<std::uint32_t>(type) >> io::input_shims::be<std::uint32_t>(length);
    m_input->rewind(start);
    switch (type) {
    case svproto::REQUEST_CONNECT:
        throw ProxyException("connect request after session setup", __FILE__, __LINE__);
    case svproto::REQUEST_REPORT:
        relay<svproto::ReportRequest, svproto::ReportResponse>();
        break;
    case svproto::REQUEST_PING:
        relay<svproto::PingRequest, svproto::PingResponse>();
        break;
    case svproto::REQUEST_ACTION:
        relay<svproto::MailActionRequest, svproto::MailActionResponse>();
        break;
    case svproto::REQUEST_NOC:
        relay<svproto::NocRequest, svproto::NocResponse>();
        break;
    case svproto::REQUEST_FEATURE:
        relay<svproto::FeatureRequest, svproto::FeatureResponse>();
        break;
    case svproto::REQUEST_UPDATE:
        relay<svproto::UpdateRequest, svproto::UpdateResponse>();
        break;
    default:
        throw io::ParseFailed("unknown request type", __FILE__, __LINE__);
    }
}

template <class RequestType, class ResponseType>
void ConnectionProxy::relay()
{
    RequestType request;
    ResponseType response;
    request.deserialize(*m_input, m_settings.maxRequestSize);
    // The upstream keeps its own time-outs; ours starts again for the answer.
    m_upstream.query(request, response);
    socket()->setConnectionTimeout(m_settings.dataTimeout);
    response.serialize(*m_output);
}

} // namespace sdk
} // namespace tamrix
