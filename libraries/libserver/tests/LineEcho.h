// A line-echo protocol and blocking line clients for the server tests.
// Each line is answered with itself, except: "quit" ends the connection,
// "fail" makes the protocol fail, "job:N" asks a job queue served by worker
// threads and answers with the result. A shutdown cancels the pending read
// and the protocol ends normally. A refused client hears "busy".
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/tests/LambdaTask.h"
#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libnet/CancelableSocket.h"
#include "libnet/OperationCancelled.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libscheduler/SchedulerCondition.h"
#include "libserver/Protocol.h"
#include "libserver/ProtocolFactory.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace tamrix {
namespace server {
namespace test {

typedef thread::JobQueue<int, int, scheduler::SchedulerCondition, thread::Condition> FiberJobQueue;

using FunctionTask = base::test::LambdaTask;

inline void sendAll(net::Socket& socket, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
        sent += socket.send(text.data() + sent, text.size() - sent);
}

class LineEcho : public Protocol {
public:
    LineEcho(base::SharedPtr<net::Socket> socket, FiberJobQueue* queue, double slice)
        : LineEcho(base::make_shared<net::CancelableSocket>(socket, base::Timeout(slice)), queue)
    {
    }

    void run() override
    {
        std::string pending;
        char buffer[512];
        for (;;) {
            std::size_t count = 0;
            bool cancelled = false;
            try {
                count = m_socket->recv(buffer, sizeof buffer);
            } catch (const net::OperationCancelled&) {
                cancelled = true;
            }
            if (cancelled || count == 0)
                return;
            pending.append(buffer, count);
            std::string::size_type end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "quit")
                    return;
                if (line == "fail")
                    throw debug::Exception("failed on request", __FILE__, __LINE__);
                std::string reply = line;
                if (line.compare(0, 4, "job:") == 0)
                    reply = std::to_string(m_queue->call(std::stoi(line.substr(4))));
                sendAll(*m_socket, reply + "\n");
            }
        }
    }

    void shutdown() override { m_socket->cancel(net::IO_READ); }

private:
    LineEcho(base::SharedPtr<net::CancelableSocket> socket, FiberJobQueue* queue)
        : Protocol(socket), m_socket(socket), m_queue(queue)
    {
    }

    base::SharedPtr<net::CancelableSocket> m_socket;
    FiberJobQueue* m_queue;
};

class LineEchoFactory : public ProtocolFactory {
public:
    explicit LineEchoFactory(FiberJobQueue* queue = nullptr, double slice = 0.2) : m_queue(queue), m_slice(slice) {}

    base::SharedPtr<Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        ++created;
        return base::SharedPtr<Protocol>(new LineEcho(socket, m_queue, m_slice));
    }
    void init() override { ++inits; }
    void cleanup() override { ++cleanups; }
    void refuse(net::Socket& socket) override
    {
        ++refused;
        socket.send("busy\n", 5, base::Timeout(0.0));
    }

    std::atomic<int> created{0};
    std::atomic<int> refused{0};
    std::atomic<int> inits{0};
    std::atomic<int> cleanups{0};

private:
    FiberJobQueue* m_queue;
    double m_slice;
};

// A client on the thread-blocking sockets.
class Client {
public:
    explicit Client(const net::SocketAddress& server, double timeout = 5.0)
        : m_socket(net::DefaultSocketFactory::instance().open(server, net::SocketAddress::ANY,
                                                              base::Timeout(timeout)))
    {
    }

    void say(const std::string& line) { sendAll(*m_socket, line + "\n"); }

    // The next line, without its end; throws net::OperationTimedOut when
    // none comes in time, and "connection closed" at the end of the stream.
    std::string hear(double timeout = 5.0)
    {
        base::Timeout left(timeout);
        std::string::size_type end;
        while ((end = m_pending.find('\n')) == std::string::npos) {
            char buffer[512];
            const std::size_t count = m_socket->recv(buffer, sizeof buffer, &left);
            if (count == 0)
                throw debug::Exception("connection closed", __FILE__, __LINE__);
            m_pending.append(buffer, count);
        }
        const std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return line;
    }

    std::string ask(const std::string& line)
    {
        say(line);
        return hear();
    }

    // True when the server closed the connection within the time-out.
    bool closedByServer(double timeout)
    {
        char byte;
        base::Timeout left(timeout);
        try {
            return m_socket->recv(&byte, 1, &left) == 0;
        } catch (const debug::Exception&) {
            return false;
        }
    }

private:
    base::SharedPtr<net::Socket> m_socket;
    std::string m_pending;
};

} // namespace test
} // namespace server
} // namespace tamrix
