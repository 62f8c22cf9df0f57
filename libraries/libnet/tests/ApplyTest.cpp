/*
 * Tests apply() on listener and socket factories with decorators that tag or count what they wrap.
 * TaggedSocket records which decorator made a socket, and layers() reads the tags back from the
 * outside in. Each test connects through the default factories on loopback and checks which
 * sockets were decorated, in what nesting, and in what order.
 */
#include "libnet/Apply.h"
#include "libnet/ListenerDecorator.h"
#include "libnet/ListenerWrapper.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketWrapper.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include "libbase/Timeout.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/ListenerFactory.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;
typedef base::SharedPtr<Listener> ListenerPtr;

// A socket that carries the name of the decorator that made it.
class TaggedSocket : public SocketWrapper {
public:
    // Wraps the inner socket without touching its descriptor, so handle() and I/O pass through.
    TaggedSocket(SocketPtr socket, std::string tag) : SocketWrapper(socket), tag(std::move(tag)) {}
    const std::string tag;
};

// The tags from the outermost wrapper inwards, e.g. "D2(D1)".
std::string layers(const Socket& socket)
{
    // Any socket that is not a TaggedSocket ends the chain with "".
    const TaggedSocket* tagged = dynamic_cast<const TaggedSocket*>(&socket);
    if (!tagged)
        return "";
    // For example, D2 around D1 around a plain socket gives "D2(D1)".
    const std::string inner = layers(tagged->socket());
    return inner.empty() ? tagged->tag : tagged->tag + "(" + inner + ")";
}

class TaggingDecorator : public SocketDecorator {
public:
    explicit TaggingDecorator(std::string tag) : m_tag(std::move(tag)) {}
    SocketPtr apply(SocketPtr socket) override
    {
        // Records the handle of each socket before wrapping, so tests can check how many were
        // decorated and in what order.
        applied.push_back(socket->handle());
        return SocketPtr(new TaggedSocket(socket, m_tag));
    }
    std::vector<int> applied;

private:
    std::string m_tag;
};

// Wraps listeners in a plain ListenerWrapper, so sockets they accept carry no tag.
class CountingListenerDecorator : public ListenerDecorator {
public:
    ListenerPtr apply(ListenerPtr listener) override
    {
        ++count;
        return ListenerPtr(new ListenerWrapper(listener));
    }
    int count = 0;
};

// Port 0 lets the system choose a free port; localAddress() then reports the real one.
const SocketAddress LOOPBACK(IpAddress("127.0.0.1"), 0);

// The client is dropped on return; only the accepted end is kept. Both steps are limited to 2
// seconds.
SocketPtr connectAndAccept(Listener& listener)
{
    SocketPtr client = DefaultSocketFactory::instance().open(listener.localAddress(), SocketAddress::ANY,
                                                             base::Timeout(2.0));
    return listener.accept(base::Timeout(2.0));
}

TEST(ApplyTest, OnlyListenersOpenedAfterDecorationDecorate)
{
    base::SharedPtr<TaggingDecorator> counting = base::make_shared<TaggingDecorator>("count");
    ListenerFactory& plain = DefaultListenerFactory::instance();
    ListenerPtr before = plain.listen(LOOPBACK, 8);
    base::SharedPtr<ListenerFactory> decorated = apply(counting, plain);
    ListenerPtr after = decorated->listen(LOOPBACK, 8);

    // Opened before apply, so its accepted socket is untagged.
    EXPECT_EQ("", layers(*connectAndAccept(*before)));
    EXPECT_EQ("count", layers(*connectAndAccept(*after)));
    // A clone made through the decorated factory decorates too.
    ListenerPtr clone = decorated->clone(before);
    EXPECT_EQ("count", layers(*connectAndAccept(*clone)));
    // One for the listener opened after apply and one for the clone; the earlier listener's accept
    // records nothing.
    EXPECT_EQ(2u, counting->applied.size());
}

TEST(ApplyTest, DecoratorsNestInTheOrderOfApplication)
{
    base::SharedPtr<ListenerFactory> factory =
        apply(base::SharedPtr<SocketDecorator>(new TaggingDecorator("D1")), DefaultListenerFactory::instance());
    // Applying to the already decorated factory makes D2 the outer layer.
    factory = apply(base::SharedPtr<SocketDecorator>(new TaggingDecorator("D2")), factory);
    ListenerPtr listener = factory->listen(LOOPBACK, 8);
    EXPECT_EQ("D2(D1)", layers(*connectAndAccept(*listener)));

    base::SharedPtr<SocketFactory> sockets =
        apply(base::SharedPtr<SocketDecorator>(new TaggingDecorator("S1")), DefaultSocketFactory::instance());
    sockets = apply(base::SharedPtr<SocketDecorator>(new TaggingDecorator("S2")), sockets);
    ListenerPtr server = DefaultListenerFactory::instance().listen(LOOPBACK, 8);
    EXPECT_EQ("S2(S1)", layers(*sockets->open(server->localAddress())));
    // Listeners of a decorated socket factory decorate what they accept.
    ListenerPtr own = sockets->listenerFactory().listen(LOOPBACK, 8);
    EXPECT_EQ("S2(S1)", layers(*connectAndAccept(*own)));
}

TEST(ApplyTest, SocketPairIsDecoratedSecondEndFirst)
{
    base::SharedPtr<TaggingDecorator> decorator = base::make_shared<TaggingDecorator>("P");
    DefaultSocketFactory plain;
    base::SharedPtr<SocketFactory> factory = apply(decorator, plain);
    std::pair<SocketPtr, SocketPtr> pair = factory->socketpair();
    EXPECT_EQ("P", layers(*pair.first));
    EXPECT_EQ("P", layers(*pair.second));
    ASSERT_EQ(2u, decorator->applied.size());
    // The recorded order shows the second end decorated before the first.
    EXPECT_EQ(pair.second->handle(), decorator->applied[0]);
    EXPECT_EQ(pair.first->handle(), decorator->applied[1]);
}

TEST(ApplyTest, TimedOutAcceptDecoratesNothing)
{
    base::SharedPtr<TaggingDecorator> decorator = base::make_shared<TaggingDecorator>("T");
    ListenerPtr listener = apply(decorator, DefaultListenerFactory::instance().listen(LOOPBACK, 8));
    // A zero time-out fails before any socket exists, so the decorator never runs.
    EXPECT_THROW(listener->accept(base::Timeout(0.0)), OperationTimedOut);
    EXPECT_TRUE(decorator->applied.empty());
}

TEST(ApplyTest, ListenerDecoratorWrapsNewAndClonedListeners)
{
    base::SharedPtr<CountingListenerDecorator> decorator = base::make_shared<CountingListenerDecorator>();
    base::SharedPtr<ListenerFactory> factory =
        apply(decorator, base::fake_shared<ListenerFactory>(DefaultListenerFactory::instance()));
    ListenerPtr listener = factory->listen(LOOPBACK, 8);
    ListenerPtr clone = factory->clone(listener);
    EXPECT_EQ(2, decorator->count);
    // The clone listens on the same address as the listener it was made from.
    EXPECT_EQ(listener->localAddress(), clone->localAddress());
    // Only the listeners are wrapped, so accepted sockets stay untagged.
    EXPECT_EQ("", layers(*connectAndAccept(*clone)));
}

} // namespace
} // namespace net
} // namespace tamrix
