#include "libsmtp/SmtpClientPool.h"

#include "libnet/SocketSharedPoolEvent.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libsmtp/SmtpTransaction.h"
#include "libthread/SharedPool.h"

#include <exception>

namespace tamrix {
namespace smtp {

namespace {

// The XCLIENT attributes given (as a value or as unavailable).
int givenAttributes(const Xclient& xclient)
{
    return xclient.getParameterFlags(XPARAMETER_AVAILABLE) | xclient.getParameterFlags(XPARAMETER_UNAVAILABLE);
}

// Gives the connection back unmarked, so that it is closed.
void discard(base::SharedPtr<SmtpClient>& client)
{
    base::SharedPtr<SmtpClient> doomed;
    doomed.swap(client);
}

bool positive(const SmtpClient& client)
{
    return client.response().type() == SmtpResponse::PositiveCompletion;
}

} // namespace

class SmtpClientPool::Implementation {
public:
    Implementation(base::SharedPtr<SmtpClientFactory> factory, const SmtpClientPoolConfig& poolConfig)
        : config(poolConfig), factory(factory), event(factory->socketFactory()),
          pool(*factory, event, config.averageTime, config.initialAverage)
    {
    }

    SmtpClientPoolConfig config;
    base::SharedPtr<SmtpClientFactory> factory;
    net::SocketSharedPoolEvent event;
    thread::SharedPool<SmtpClient> pool;
};

SmtpClientPool::SmtpClientPool(base::SharedPtr<SmtpClientFactory> factory, const SmtpClientPoolConfig& config)
    : m_impl(base::make_unique<Implementation>(factory, config))
{
    m_impl->pool.setMaximum(config.maxPoolSize);
}

SmtpClientPool::~SmtpClientPool() = default;

bool SmtpClientPool::execute(SmtpTransaction& transaction)
{
    base::SharedPtr<SmtpClient> client = m_impl->pool.acquire();

    // Attributes in force that this transaction would not replace: its
    // mail must not go out under them.
    const int wanted = givenAttributes(transaction.options().xclient);
    const int inForce = givenAttributes(client->envelope().xclient);
    if ((inForce & ~wanted) != 0) {
        discard(client);
        client = m_impl->pool.create();
    }

    // A connection that failed is closed after the handler: closing may
    // wait, and a fiber must not switch inside a handler.
    std::exception_ptr failure;
    try {
        transaction.execute(*client);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        discard(client);
        std::rethrow_exception(failure);
    }

    const SmtpClientPoolConfig& config = m_impl->config;
    if (client->errors() <= config.maxErrors &&
        (config.maxMailsPerConnection == 0 || client->mailfroms() < config.maxMailsPerConnection))
        m_impl->pool.reuse(client);
    return positive(*client);
}

bool SmtpClientPool::execute(SmtpCommand& command)
{
    base::SharedPtr<SmtpClient> client = m_impl->factory->create();
    std::exception_ptr failure;
    try {
        command.execute(*client);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        discard(client);
        std::rethrow_exception(failure);
    }
    return positive(*client);
}

void SmtpClientPool::flush()
{
    m_impl->pool.flush();
}

std::uint32_t SmtpClientPool::connections() const
{
    return static_cast<std::uint32_t>(m_impl->pool.size());
}

std::uint32_t SmtpClientPool::requests() const
{
    return static_cast<std::uint32_t>(m_impl->pool.requests());
}

} // namespace smtp
} // namespace tamrix
