// The SNMP agent as its owner sees it: an object store and one UDP or TCP
// server answering from it. Calling order: construct from a server
// configuration; add every scalar, table and other object (before run: the
// store has no lock); listen, or take over the socket of the engine this
// one replaces (same transport; the port keeps answering while both run);
// run on a thread of its own; shutdown from another thread, which returns
// at once and ends run within about a second; wait for run; destroy.
// Adding an id twice, taking over an engine of the other transport or
// listening twice (UDP) are assertion failures; failures of listen pass
// from the socket factories.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/UniquePtr.h"
#include "libsnmp/data/ObjectId.h"

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace snmp {
namespace object {
class Object;
}
namespace scalar {
class Scalar;
}
namespace table {
class Table;
}
namespace tcp {
struct ServerConfig;
}
namespace udp {
struct ServerConfig;
}

namespace engine {

class Engine : public base::Task {
public:
    struct Implementation;

    explicit Engine(const udp::ServerConfig& config);
    explicit Engine(const tcp::ServerConfig& config);
    ~Engine() override;

    void add(const data::ObjectId& id, base::SharedPtr<scalar::Scalar> scalar);
    // Builds the table's index and makes it the table's listener.
    void add(const data::ObjectId& id, base::SharedPtr<table::Table> table);
    void add(const data::ObjectId& id, base::SharedPtr<object::Object> object);

    net::SocketAddress listen(const net::SocketAddress& address);
    net::SocketAddress listen(unsigned short port);
    void takeover(const Engine& other);

    void run() override;
    void shutdown();

private:
    base::UniquePtr<Implementation> m_impl;
};

} // namespace engine
} // namespace snmp
} // namespace tamrix
