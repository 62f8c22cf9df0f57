// A connected stream socket: a byte device whose blocking steps all go
// through the Wait it was bound to when it was made, so the same socket code
// blocks a thread or parks a fiber depending on its factory. recv and send
// take a time-out (null: no limit); read and write obey the connection
// deadline, an absolute time that limits every later read and write
// together. A passed time-out or deadline throws OperationTimedOut;
// failed system calls throw io::IoException.
#pragma once

#include "libbase/Timestamp.h"
#include "libio/Device.h"
#include "libnet/IoFlag.h"
#include "libnet/Waitable.h"

#include <cstddef>

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class SocketAddress;
class Wait;

// Seconds a connection attempt may take by default.
constexpr double DEFAULT_CONNECT_TIMEOUT = 60.0;

class Socket : public io::Device, public Waitable {
public:
    explicit Socket(Wait& wait);
    ~Socket() override;

    // io::Device
    // Read and write obey the connection deadline (none when it is 0).
    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;

    virtual SocketAddress peerAddress() const = 0;
    virtual SocketAddress localAddress() const = 0;
    virtual void shutdown(IoFlags directions) = 0;
    // May return fewer bytes than asked, 0 at the end of the stream. The
    // time-out may be reduced to the time that was left.
    virtual std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) = 0;
    virtual std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) = 0;

    std::size_t recv(void* buffer, std::size_t size);
    std::size_t send(const void* data, std::size_t size);
    // The caller's time-out is never changed.
    std::size_t recv(void* buffer, std::size_t size, const base::Timeout& timeout);
    std::size_t send(const void* data, std::size_t size, const base::Timeout& timeout);

    // 0 clears the deadline; otherwise it becomes now plus the time-out.
    void setConnectionTimeout(const base::Timeout& timeout);
    // The absolute deadline, 0 when there is none.
    base::Timestamp connectionTimeout() const { return m_deadline; }

private:
    base::Timestamp m_deadline;
};

} // namespace net
} // namespace tamrix
