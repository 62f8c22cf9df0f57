// The base of socket-factory decorators: holds a factory (shared, or a
// reference the caller keeps alive) and forwards open, clone and socketpair
// to it unchanged; it binds to the wrapped factory's wait. Which listener
// factory it offers is left to the derived class.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/SocketFactory.h"

namespace tamrix {
namespace net {

class SocketFactoryWrapper : public SocketFactory {
public:
    explicit SocketFactoryWrapper(base::SharedPtr<SocketFactory> factory);
    // Not owned: the caller keeps the factory alive.
    explicit SocketFactoryWrapper(SocketFactory& factory);
    ~SocketFactoryWrapper() override;

    using SocketFactory::open;
    base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local,
                                 const base::Timeout& connectTimeout) override;
    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) override;
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override;

    SocketFactory& socketFactory() { return *m_factory; }
    const SocketFactory& socketFactory() const { return *m_factory; }

private:
    base::SharedPtr<SocketFactory> m_factory;
};

} // namespace net
} // namespace tamrix
