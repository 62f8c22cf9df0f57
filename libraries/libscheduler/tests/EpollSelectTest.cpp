/*
 * Checks an epoll-backed select against the poll-backed net::DefaultSelect, and on its own. The
 * first test registers the same waitables in both for each case, waits once with a zero timeout,
 * and compares the count, the reported flags and the registration tables. The other tests check
 * that add and remove return the flags left registered, that a timeout returns nothing and lowers
 * the caller's Timeout, that readiness of a descriptor no longer registered, or of a closed
 * number's old socket, is dropped, and that more ready waitables than EVENTS_PER_CALL are all
 * reported. Descriptors holds every descriptor a test opens and closes them at its end.
 */
#include "libscheduler/posix/EpollSelect.h"

#include "libbase/Timeout.h"
#include "libnet/DefaultWaitable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix {
namespace scheduler {
namespace {

using net::IO_READ;
using net::IO_WRITE;
using net::IoFlags;

typedef base::SharedPtr<net::Waitable> WaitablePtr;

// Each call makes a new waitable, so two calls on one descriptor give two separate registrations,
// as the two-waitables case needs.
WaitablePtr waitable(int fd)
{
    return WaitablePtr(new net::DefaultWaitable(fd));
}

// Descriptors a test opens, closed at its end.
class Descriptors {
public:
    // Numbers set to -1 by close() reach ::close too; for -1 that call just fails with EBADF.
    ~Descriptors()
    {
        for (int fd : m_fds)
            ::close(fd);
    }

    std::pair<int, int> pair()
    {
        int fds[2];
        // Both ends are recorded for the destructor. The cases register first and write to, shut
        // down or close second.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            ADD_FAILURE() << "socketpair";
        m_fds.push_back(fds[0]);
        m_fds.push_back(fds[1]);
        return std::make_pair(fds[0], fds[1]);
    }

    int file()
    {
        // tmpfile gives a regular file. Its descriptor is duplicated because fclose also closes
        // the stream's own descriptor.
        std::FILE* file = std::tmpfile();
        const int fd = ::dup(fileno(file));
        std::fclose(file);
        m_fds.push_back(fd);
        return fd;
    }

    // Setting the number to -1 keeps the destructor from closing it a second time. By then the
    // number may belong to a descriptor opened later, which is what
    // ReportOfAClosedDescriptorsOldSocketIsDropped relies on.
    void close(int fd)
    {
        for (int& known : m_fds) {
            if (known == fd)
                known = -1;
        }
        ::close(fd);
    }

private:
    std::vector<int> m_fds;
};

void send(int fd)
{
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE. A failed ASSERT_EQ here
    // returns only from this helper, not from the test.
    ASSERT_EQ(1, ::send(fd, "x", 1, MSG_NOSIGNAL));
}

// Renders the reported waitables in registration order and skips those not reported. For example,
// "w0:r- w2:rw " means w1 was absent. Two maps then compare as text, whatever their iteration
// order.
std::string describe(const net::WaitableMap& ready, const std::vector<WaitablePtr>& order)
{
    std::string text;
    for (std::size_t i = 0; i < order.size(); ++i) {
        net::WaitableMap::const_iterator it = ready.find(order[i]);
        if (it == ready.end())
            continue;
        text += "w" + std::to_string(i) + ":";
        text += it->second.isSet(IO_READ) ? "r" : "-";
        text += it->second.isSet(IO_WRITE) ? "w" : "-";
        text += " ";
    }
    return text;
}

// name is streamed into every failed expectation, so a failure names its case.
struct Case {
    const char* name;
    // Makes the waitables and their flags, in registration order.
    std::function<std::vector<std::pair<WaitablePtr, IoFlags>>(Descriptors&)> setUp;
};

// The epoll select reports what the poll select reports, case by case.
TEST(EpollSelectTest, ReportsWhatThePollSelectReports)
{
    const IoFlags none;
    const IoFlags read(IO_READ);
    const IoFlags write(IO_WRITE);
    const IoFlags both = IO_READ | IO_WRITE;
    // The cases carry no expected flags. Whatever poll reports is taken as right, and only
    // agreement is checked.
    const std::vector<Case> cases = {
        {"idle, read", [&](Descriptors& d) { return std::vector<std::pair<WaitablePtr, IoFlags>>{
                                                  {waitable(d.pair().first), read}}; }},
        {"idle, write", [&](Descriptors& d) { return std::vector<std::pair<WaitablePtr, IoFlags>>{
                                                   {waitable(d.pair().first), write}}; }},
        {"data, both", [&](Descriptors& d) {
             const std::pair<int, int> p = d.pair();
             send(p.second);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(p.first), both}};
         }},
        {"peer closed, read", [&](Descriptors& d) {
             const std::pair<int, int> p = d.pair();
             d.close(p.second);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(p.first), read}};
         }},
        {"peer closed, nothing wanted", [&](Descriptors& d) {
             const std::pair<int, int> p = d.pair();
             d.close(p.second);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(p.first), none}};
         }},
        {"shut down, write", [&](Descriptors& d) {
             const std::pair<int, int> p = d.pair();
             ::shutdown(p.first, SHUT_RDWR);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(p.first), write}};
         }},
        {"regular file", [&](Descriptors& d) { return std::vector<std::pair<WaitablePtr, IoFlags>>{
                                                    {waitable(d.file()), both}}; }},
        {"closed descriptor", [&](Descriptors& d) {
             // The number is closed but still registered, so both selects face a stale descriptor.
             const int fd = d.pair().first;
             d.close(fd);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(fd), read}};
         }},
        {"negative descriptor", [&](Descriptors&) { return std::vector<std::pair<WaitablePtr, IoFlags>>{
                                                         {waitable(-1), read}}; }},
        {"two waitables on one descriptor", [&](Descriptors& d) {
             // Two waitables share one descriptor with different directions, plus a third socket.
             // Readiness must be reported per waitable, not per descriptor. The byte sent makes
             // the read side ready.
             const std::pair<int, int> p = d.pair();
             send(p.second);
             return std::vector<std::pair<WaitablePtr, IoFlags>>{{waitable(p.first), read},
                                                                 {waitable(p.first), write},
                                                                 {waitable(d.pair().first), read}};
         }},
    };
    for (const Case& c : cases) {
        // Made first: a descriptor closed by the case keeps its number free.
        net::DefaultSelect poll;
        EpollSelect epoll;
        Descriptors descriptors;
        // setUp opens its descriptors into this iteration's Descriptors, so they are closed as
        // each case ends.
        const std::vector<std::pair<WaitablePtr, IoFlags>> registrations = c.setUp(descriptors);
        std::vector<WaitablePtr> order;
        for (const auto& registration : registrations) {
            poll.add(registration.first, registration.second);
            epoll.add(registration.first, registration.second);
            // order keeps registration order, so describe numbers the waitables the same way for
            // both maps.
            order.push_back(registration.first);
        }
        // Entries the caller left in the map stay.
        const WaitablePtr left = waitable(-1);
        // left goes last in order, so describe also shows whether the pre-filled entry survived.
        order.push_back(left);
        net::WaitableMap polled = {{left, IoFlags(IO_WRITE)}};
        // A copy, so both selects start from an identical map.
        net::WaitableMap epolled = polled;
        // Each select gets its own zero Timeout, since wait may lower the one it is given.
        base::Timeout zero(0.0);
        const std::size_t polledCount = poll.wait(polled, zero);
        base::Timeout zeroAgain(0.0);
        EXPECT_EQ(polledCount, epoll.wait(epolled, zeroAgain)) << c.name;
        EXPECT_EQ(describe(polled, order), describe(epolled, order)) << c.name;
        // events() is the registration table, which after the same adds must match.
        EXPECT_EQ(epoll.events(), poll.events()) << c.name;
    }
}

TEST(EpollSelectTest, RegistrationTableWorksAsThePollSelects)
{
    Descriptors descriptors;
    EpollSelect select;
    const WaitablePtr w = waitable(descriptors.pair().first);
    // add returns all flags now registered. Adding WRITE to READ gives both.
    EXPECT_EQ(IoFlags(IO_READ), select.add(w, IoFlags(IO_READ)));
    EXPECT_EQ(IO_READ | IO_WRITE, select.add(w, IoFlags(IO_WRITE)));
    EXPECT_EQ(IO_READ | IO_WRITE, select.get(w));
    EXPECT_EQ(IoFlags(IO_WRITE), select.remove(w, IoFlags(IO_READ)));
    // Removing the last flag leaves no entry at all, so events() ends empty.
    EXPECT_EQ(IoFlags(), select.remove(w, IoFlags(IO_WRITE)));
    EXPECT_TRUE(select.events().empty());
    // Removing from a waitable never added returns no flags.
    EXPECT_EQ(IoFlags(), select.remove(waitable(-1), IoFlags(IO_READ)));
}

TEST(EpollSelectTest, TimeOutReturnsNothingAndIsLowered)
{
    Descriptors descriptors;
    EpollSelect select;
    // Only READ is wanted on an idle socket, so nothing can become ready and the full 0.05 s
    // passes.
    select.add(waitable(descriptors.pair().first), IoFlags(IO_READ));
    net::WaitableMap ready;
    base::Timeout timeout(0.05);
    EXPECT_EQ(0u, select.wait(ready, timeout));
    EXPECT_TRUE(ready.empty());
    EXPECT_LT(timeout.seconds(), 0.05);
}

// A descriptor left armed when its waitable went is not reported, and one
// that is registered again is armed again.
TEST(EpollSelectTest, ReadinessNobodyWaitsForIsDroppedAndReArmed)
{
    Descriptors descriptors;
    EpollSelect select;
    const std::pair<int, int> p = descriptors.pair();
    const WaitablePtr w = waitable(p.first);
    select.add(w, IoFlags(IO_READ));
    net::WaitableMap ready;
    base::Timeout zero(0.0);
    EXPECT_EQ(0u, select.wait(ready, zero)); // armed now
    // The descriptor may still sit in the epoll set after this. The byte sent next must not be
    // reported, because no waitable asks for it.
    select.remove(w, IoFlags(IO_READ));
    send(p.second);
    // A short real wait, not a zero one, gives a stale event time to arrive.
    base::Timeout shortWait(0.05);
    EXPECT_EQ(0u, select.wait(ready, shortWait));
    EXPECT_TRUE(ready.empty());

    // Adding again must arm the descriptor again. The byte already waiting has to be reported
    // within the 5 s bound.
    select.add(w, IoFlags(IO_READ));
    base::Timeout again(5.0);
    EXPECT_EQ(1u, select.wait(ready, again));
    EXPECT_EQ(IoFlags(IO_READ), ready[w]);
    // Still ready and still registered: reported on every wait.
    ready.clear();
    EXPECT_EQ(1u, select.wait(ready, again));
}

// The number of a descriptor closed while armed comes back for another
// socket; the old socket, still open through a duplicate, becoming ready
// is no readiness of the new one.
TEST(EpollSelectTest, ReportOfAClosedDescriptorsOldSocketIsDropped)
{
    Descriptors descriptors;
    EpollSelect select;
    const std::pair<int, int> old = descriptors.pair();
    // The duplicate keeps the old socket open after its number is closed. Epoll tracks the open
    // socket rather than the number, so a stale registration could still fire.
    const int duplicate = ::dup(old.first);
    ASSERT_GE(duplicate, 0);
    const WaitablePtr before = waitable(old.first);
    select.add(before, IoFlags(IO_READ));
    net::WaitableMap ready;
    base::Timeout zero(0.0);
    select.wait(ready, zero); // armed
    select.remove(before, IoFlags(IO_READ));
    const int number = old.first;
    descriptors.close(old.first);

    std::pair<int, int> fresh = descriptors.pair();
    // New descriptors take the lowest free number, so the new pair normally gets the number just
    // closed. If not, there is nothing to check and the test stops.
    ASSERT_EQ(number, fresh.first) << "the number was not reused";
    const WaitablePtr after = waitable(fresh.first);
    select.add(after, IoFlags(IO_READ));
    // A byte on the old socket must not be taken as readiness of after.
    send(old.second);
    base::Timeout shortWait(0.05);
    EXPECT_EQ(0u, select.wait(ready, shortWait));
    EXPECT_TRUE(ready.empty());

    // A byte on the new socket is reported under the waitable registered for it.
    send(fresh.second);
    base::Timeout longWait(5.0);
    EXPECT_EQ(1u, select.wait(ready, longWait));
    EXPECT_EQ(1u, ready.count(after));
    ::close(duplicate);
}

TEST(EpollSelectTest, EveryReadyWaitableIsReportedBeyondOneCallsWorth)
{
    Descriptors descriptors;
    EpollSelect select;
    // 44 more than one epoll call returns, so wait has to gather events over several calls.
    const std::size_t count = EpollSelect::EVENTS_PER_CALL + 44;
    for (std::size_t i = 0; i < count; ++i) {
        const std::pair<int, int> p = descriptors.pair();
        // Each socket gets a byte first, so all count waitables are ready at once.
        send(p.second);
        select.add(waitable(p.first), IoFlags(IO_READ));
    }
    net::WaitableMap ready;
    base::Timeout timeout(5.0);
    EXPECT_EQ(count, select.wait(ready, timeout));
    EXPECT_EQ(count, ready.size());
}

} // namespace
} // namespace scheduler
} // namespace tamrix
