// Makes connected and greeted SMTP clients for one group of downstream
// servers, and tells whether an idle client may be used again: the
// SharedPoolFactory of the client pool. create() picks a server address by
// priority (net::PrioritySocketFactory: random order within a priority, a
// failed address skipped for failTimeout), opens the connection through
// the owner's socket factory and decorators, builds the client (with TLS
// from the first byte when a TLS context is set) and runs the start-up
// commands: the connect event, EHLO (HELO after a 5xx) with the configured
// name, then what the owner added (priority < 0 before the connect event,
// 0 after the greeting, higher later). A server that refuses the greeting
// or a start-up command counts as unreachable; when none is left, create
// fails with io::IoException "No server available" and the last failure's
// text. check() sends RSET and converts every failure into false.
//
// Releasing the last pointer to a client sends QUIT, unless the client
// failed or stopped in the middle of message data, raises the disconnect
// event and closes the connection. A client whose start-up failed is
// closed at once, without QUIT and without the disconnect event.
//
// The owner adds decorators, commands and the TLS context before the
// factory is shared; create and check then run on many threads and fibers
// at once. The socket factory and the resolver must outlive the factory.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libthread/SharedPoolFactory.h"

namespace tamrix {
namespace net {
class Resolver;
class SocketDecorator;
class SocketFactory;
} // namespace net
namespace ssl {
class SecureSocketManager;
}

namespace smtp {

class SmtpClient;
class SmtpCommand;
struct SmtpClientFactoryConfig;

class SmtpClientFactory : public thread::SharedPoolFactory<SmtpClient> {
public:
    SmtpClientFactory(net::SocketFactory& socketFactory, net::Resolver& resolver,
                      const SmtpClientFactoryConfig& config);
    ~SmtpClientFactory() override;

    SmtpClientFactory(const SmtpClientFactory&) = delete;
    SmtpClientFactory& operator=(const SmtpClientFactory&) = delete;

    base::SharedPtr<SmtpClient> create() override;
    bool check(SmtpClient& client) override;

    // The socket factory given to the constructor, without decorators.
    net::SocketFactory& socketFactory();
    // TLS from the first byte for clients made from now on.
    void addSecureSocketManager(base::SharedPtr<ssl::SecureSocketManager> manager);
    // Laid around every later connection, outside those added before.
    void addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator);
    void addCommand(base::SharedPtr<SmtpCommand> command, int priority);

    class Implementation;

private:
    base::UniquePtr<Implementation> m_impl;
};

} // namespace smtp
} // namespace tamrix
