// Shared pieces of the management record tests: a listener that records
// the keys it is told about, and a socket that does nothing.
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/MapListener.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/Wait.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace mgmt {
namespace test {

// Records each key it is told of under its own mutex, since the maps' users may call it from
// several threads. It throws after recording when the matching fail flag is set, so a test still
// sees the refused call.
template <class K>
class RecordingListener : public tamrix::mgmt::MapListener<K> {
public:
    void onInsert(const K& key) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        inserted.push_back(key);
        if (failInsert)
            throw debug::Exception("listener refuses", __FILE__, __LINE__);
    }
    void onErase(const K& key) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        erased.push_back(key);
        if (failErase)
            throw debug::Exception("listener refuses", __FILE__, __LINE__);
    }

    std::vector<K> inserted;
    std::vector<K> erased;
    bool failInsert = false;
    bool failErase = false;

private:
    thread::Mutex m_mutex;
};

template <class K>
base::SharedPtr<RecordingListener<K>> makeListener()
{
    return base::make_shared<RecordingListener<K>>();
}

// Returns at once from every wait, so sockets built on it never block.
class NullWait : public net::Wait {
public:
    using net::Wait::wait;
    void wait(net::Waitable&, net::IoFlags, base::Timeout*) override {}
};

// A connection that reads nothing and swallows what is written.
class NullSocket : public net::Socket {
public:
    explicit NullSocket(net::Wait& wait) : net::Socket(wait) {}

    using net::Socket::recv;
    using net::Socket::send;

    std::size_t blockSize() const override { return 1; }
    net::SocketAddress peerAddress() const override { return net::SocketAddress("192.0.2.7:40000"); }
    net::SocketAddress localAddress() const override { return net::SocketAddress("127.0.0.1:25"); }
    void shutdown(net::IoFlags) override { shut = true; }
    std::size_t recv(void*, std::size_t, base::Timeout*) override { return 0; }
    std::size_t send(const void*, std::size_t size, base::Timeout*) override { return size; }
    // -1, since no operating-system descriptor stands behind it.
    int handle() const override { return -1; }

    // Set by shutdown so a test can see that it was called.
    bool shut = false;
};

} // namespace test
} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
