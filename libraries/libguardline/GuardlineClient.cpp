/*
 * Wraps a connected socket in buffered input and output streams, over which request frames are
 * written and response frames read. create() is the only way to make a client, and the destructor
 * is private, so the shared pointer destroys it through Delete. send() and recv() work in strict
 * turn, and query() is one of each. Between requests, isAlive() checks that nothing stray is
 * buffered or waiting.
 */
#include "libguardline/GuardlineClient.h"

#include "libbase/Timeout.h"
#include "libcodec/Codec.h"
#include "libcodec/HexEncoder.h"
#include "libdebug/Assert.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Response.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/StringStream.h"
#include "libnet/Socket.h"
#include "libnet/SocketProbe.h"
#include "libnet/SocketAddress.h"
#include "libsvproto/SerializableEnum.h"

#include <string>
#include <utility>

namespace tamrix {
namespace guardline {

class GuardlineClient::Implementation {
public:
    // Both streams use the one socket as their device; the peer address is taken once, here.
    explicit Implementation(base::SharedPtr<net::Socket> s)
        : m_socket(s),
          m_peer(net::peerAddressOrAny(*s)),
          m_in(base::SharedPtr<io::Device>(s)),
          m_out(base::SharedPtr<io::Device>(s))
    {
    }

    base::SharedPtr<net::Socket> m_socket;
    // Kept from the start: a broken connection may no longer tell it.
    net::SocketAddress m_peer;
    io::InputStream m_in;
    io::OutputStream m_out;
};

void GuardlineClient::Delete::operator()(GuardlineClient* client) const
{
    delete client;
}

base::SharedPtr<GuardlineClient> GuardlineClient::create(base::SharedPtr<net::Socket> socket)
{
    TAMRIX_ASSERT(!socket.empty());
    base::UniquePtr<Implementation> impl(new Implementation(socket));
    GuardlineClient* client = new GuardlineClient(std::move(impl));
    // The counter's destructor calls Delete, which as a nested member can reach the private
    // destructor.
    return base::SharedPtr<GuardlineClient>(client,
                                            base::make_counter_from_dtor(base::make_destructor(client, Delete())));
}

GuardlineClient::GuardlineClient(base::UniquePtr<Implementation> impl) : m_impl(std::move(impl))
{
}

GuardlineClient::~GuardlineClient() = default;

base::SharedPtr<net::Socket> GuardlineClient::socket() const
{
    return m_impl->m_socket;
}

void GuardlineClient::send(RequestCode code, const Request& request)
{
    // The frame is serialized to memory, written in one piece, then flushed so the server gets it
    // without waiting for more.
    io::StringStream frame;
    svproto::SerializableEnum<RequestCode>(code).serialize(frame.stream());
    request.serialize(frame.stream());
    m_impl->m_out << frame.str();
    m_impl->m_out.flush();
}

void GuardlineClient::recv(Response& response)
{
    readResponse(m_impl->m_in, response);
}

void GuardlineClient::query(RequestCode code, const Request& request, Response& response)
{
    send(code, request);
    recv(response);
}

void GuardlineClient::setTimeout(const base::Timeout& timeout)
{
    m_impl->m_socket->setConnectionTimeout(timeout);
}

bool GuardlineClient::isAlive()
{
    // Buffered bytes before a request mean an earlier response was not read whole; they are
    // drained and reported in hexadecimal, two characters per byte, e.g. 3 bytes give 6.
    if (m_impl->m_in.unread() != 0) {
        std::string stray(m_impl->m_in.unread(), '\0');
        stray.resize(m_impl->m_in.read(&stray[0], stray.size()));
        codec::HexEncoder hex;
        throw ProtocolOutOfSync(m_impl->m_peer, codec::convert(hex, stray, stray.size() * 2), __FILE__, __LINE__);
    }
    // Zero wait: only polls the socket's present state.
    return net::isIdle(*m_impl->m_socket, 0);
}

void GuardlineClient::readResponse(io::InputStream& stream, Response& response)
{
    // With a limit the record reader refuses a longer body before reading
    // it, then takes the body whole and reads the members from memory.
    response.deserialize(stream, MAX_BODY_LENGTH);
}

} // namespace guardline
} // namespace tamrix
