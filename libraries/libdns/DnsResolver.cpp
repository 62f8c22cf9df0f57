/*
 * Runs a DNS query through a fresh c-ares channel and feeds the reply into the resolver's caches.
 * query() builds a Context on its stack, opens a channel with fixed options and the chosen server
 * list, and starts the query. It then loops: it asks c-ares for its sockets and next deadline,
 * waits on them through selectFds and the select factory, and hands ready sockets back until
 * queryCallback marks the context done. The callback checks the reply and calls process(), which
 * takes the mutex, may sweep, and stores. Any exception from that is kept in the context, so none
 * passes through c-ares's C code, and query() rethrows it or maps the final status.
 */
#include "libdns/DnsResolver.h"

#include "libbase/Guard.h"
#include "libbase/Timeout.h"
#include "libdns/AresError.h"
#include "libdns/BadResponse.h"
#include "libdns/DnsResponse.h"
#include "libdns/posix/ResolvConf.h"
#include "libdns/posix/ResolverPaths.h"
#include "libnet/DefaultWaitable.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Select.h"
#include "libnet/SelectFactory.h"
#include "libnet/posix/SocketCalls.h"

#include <ares.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <new>

namespace tamrix {
namespace dns {

// The state of one running query, on the querying thread's stack; c-ares
// hands its address to the callback.
class Context {
public:
    // name is held by reference, so the context must not outlive the caller's string; error holds
    // a placeholder that is read only once failed is set.
    Context(DnsResolver* resolver, const std::string& name, int type, void* values)
        : resolver(resolver),
          channel(nullptr),
          name(name),
          type(type),
          values(values),
          count(0),
          status(0),
          done(false),
          failed(false),
          error("Exception not initialized", "none", 0)
    {
    }

    DnsResolver* resolver;
    ares_channel channel;
    const std::string& name;
    int type;
    void* values;
    // Answer records appended by process(); returned only for ARES_SUCCESS.
    std::uint64_t count;
    // The status handed to the callback, turned into a result or an exception by query().
    int status;
    // The callback ran.
    bool done;
    // Set when checking or storing the reply threw; error then holds what to rethrow.
    bool failed;
    net::ResolverException error;
};

namespace {

// Initialises c-ares once for the process and cleans it up at exit.
class DnsInitializer {
public:
    // A failed init is kept rather than thrown, so that every later query() reports it as an
    // AresError.
    DnsInitializer() { m_status = ares_library_init(0); }
    ~DnsInitializer()
    {
        // Cleanup only balances a successful init.
        if (m_status == ARES_SUCCESS)
            ares_library_cleanup();
    }
    DnsInitializer(const DnsInitializer&) = delete;
    DnsInitializer& operator=(const DnsInitializer&) = delete;

    int status() const { return m_status; }

private:
    int m_status;
};

// At namespace scope, so init runs during static initialisation and cleanup at process exit.
DnsInitializer l_init;

// A channel without a pending time-out (which a running query always has)
// is looked at again after this many seconds rather than never.
const double IDLE_WAIT = 1.0;

// The lookup order given to c-ares: the name servers, then the hosts file.
// c-ares copies the text, so the cast never lets it write here.
const char LOOKUPS[] = "bf";

// The server list in the form c-ares takes: one node per address, in
// order, all in one array that the pointer owns.
base::SharedPtr<ares_addr_port_node> toAresAddressList(const std::vector<net::IpAddress>& addresses,
                                                       std::uint16_t port)
{
    // Empty input gives a null pointer rather than an empty array.
    if (addresses.empty())
        return base::SharedPtr<ares_addr_port_node>();
    // One vector holds every node, so the nodes are contiguous and the first node's address is the
    // array's start.
    base::UniquePtr<std::vector<ares_addr_port_node>> nodes(
        new std::vector<ares_addr_port_node>(addresses.size()));
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        ares_addr_port_node& node = (*nodes)[i];
        // Zeroing also leaves next null, which ends the list at the last node.
        std::memset(&node, 0, sizeof node);
        const net::IpAddress& address = addresses[i];
        if (address.version() == net::IPV4) {
            node.family = AF_INET;
            std::memcpy(&node.addr.addr4, address.data(), 4);
        } else if (address.version() == net::IPV6) {
            node.family = AF_INET6;
            std::memcpy(&node.addr.addr6, address.data(), 16);
        } else {
            TAMRIX_FAIL("unsupported IP version");
        }
        node.udp_port = port;
        node.tcp_port = port;
        // Each node after the first is linked from its predecessor: with three addresses, node 0
        // points to 1, node 1 to 2, and node 2 keeps null.
        if (i > 0)
            (*nodes)[i - 1].next = &node;
    }
    // The pointer to the first node owns the whole array.
    std::vector<ares_addr_port_node>* const array = nodes.release();
    // The counter deletes the whole vector when the last copy goes, while the pointer handed out
    // is the first node's address.
    base::SharedCounter* const counter = base::make_counter_from_dtor(
        base::make_destructor(array, base::Delete<std::vector<ares_addr_port_node>>()));
    return base::SharedPtr<ares_addr_port_node>(array->data(), counter);
}

// Fails unless the file can be opened and a byte read from it.
void checkRandomSource(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Saved at once, since the calls below may change errno; it explains a failed open.
    int error = errno;
    if (fd >= 0) {
        unsigned char byte = 0;
        ssize_t n;
        do
            n = ::read(fd, &byte, 1);
        while (n < 0 && errno == EINTR);
        // A read of 0 bytes at end of file sets no errno of its own, so EIO is reported for it.
        error = n < 0 ? errno : EIO;
        ::close(fd);
        if (n == 1)
            return;
    }
    throw net::ResolverException("cannot read the random source " + path + ": " + std::strerror(error),
                                 __FILE__, __LINE__);
}

// Waits through the factory's select until a descriptor of the array is
// ready or the time-out passes, and sets the returned events. A descriptor
// reported in an error or hang-up state counts as ready for what it was
// watched for, so that c-ares reads the error instead of the wait coming
// back at once, again and again.
void selectFds(net::SelectFactory& selectFactory, pollfd* fds, std::uint64_t nfds, timeval* timeout)
{
    // A new select and new waitables are made for every wait; the map keys the waitables by
    // descriptor so results can be matched back to the pollfd entries.
    const base::SharedPtr<net::Select> select = selectFactory.create();
    std::map<int, base::SharedPtr<net::Waitable>> waitables;
    for (std::uint64_t i = 0; i < nfds; ++i) {
        const base::SharedPtr<net::Waitable> waitable(new net::DefaultWaitable(fds[i].fd));
        waitables[fds[i].fd] = waitable;
        select->add(waitable, net::toIoMode(fds[i].events));
    }
    base::Timeout left = net::toTimeout(timeout);
    net::WaitableMap ready;
    select->wait(ready, &left);
    for (std::uint64_t i = 0; i < nfds; ++i) {
        // Cleared first, so an entry not reported ready ends with no events.
        fds[i].revents = 0;
        const auto waitable = waitables.find(fds[i].fd);
        if (waitable == waitables.end())
            continue;
        const auto state = ready.find(waitable->second);
        if (state == ready.end())
            continue;
        // For example, an entry watched for POLLIN and POLLOUT that comes back in an error state
        // with no modes gets POLLIN and POLLOUT.
        fds[i].revents = state->second.empty() ? fds[i].events : net::toPollMode(state->second);
    }
}

} // namespace

DnsResolver::DnsResolver(const DnsResolverConfig& config, net::SelectFactory& selectFactory)
    : m_config(config),
      m_timeoutMs(0),
      m_tries(0),
      m_selectFactory(selectFactory),
      m_lastSweep(base::Timestamp::now()),
      m_caches(static_cast<unsigned long>(config.maxCacheSize), config.maxCacheBytes)
{
    const base::SharedPtr<ResolvConf> resolvConf = ResolvConf::instance();
    // Checked once here, so an unreadable source fails construction instead of each query.
    checkRandomSource(ResolverPaths::current().randomSource);
    // The configured servers take precedence; the host's list is used only when the config names
    // none.
    m_servers = toAresAddressList(m_config.nameservers.empty() ? resolvConf->nameservers
                                                               : m_config.nameservers,
                                  m_config.port);
    const double milliseconds = resolvConf->options.timeout * 1000.0;
    // Seconds become milliseconds clamped to INT_MAX, since the channel option is an int: 5 s
    // gives 5000, while a huge time-out gives INT_MAX instead of an overflowing cast.
    m_timeoutMs = milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
    const std::uint32_t attempts = resolvConf->options.attempts;
    // Attempts are clamped the same way to fit the int option.
    m_tries = attempts >= static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(attempts);
}

DnsResolver::~DnsResolver() = default;

std::uint64_t DnsResolver::query(const std::string& name, const std::vector<net::IpAddress>* servers,
                                 int type, void* values)
{
    // The one-time init result is checked on every query.
    if (l_init.status() != ARES_SUCCESS)
        throw AresError(name, "ares_library_init", l_init.status(), __FILE__, __LINE__);

    // Before the channel: destroying a channel with its query pending runs
    // the callback, which writes here.
    Context context(this, name, type, values);

    ares_options options;
    // Zeroed so every field is defined; c-ares reads only the fields named in optmask.
    std::memset(&options, 0, sizeof options);
    options.timeout = m_timeoutMs;
    options.tries = m_tries;
    options.ndots = 1;
    // Empty server, domain and sort lists are passed with their flags, so none is taken from the
    // host's configuration; the servers are set after init.
    options.servers = nullptr;
    options.nservers = 0;
    options.domains = nullptr;
    options.ndomains = 0;
    options.lookups = const_cast<char*>(LOOKUPS);
    options.sortlist = nullptr;
    options.nsort = 0;
    const int optmask = ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_NDOTS | ARES_OPT_SERVERS |
                        ARES_OPT_DOMAINS | ARES_OPT_LOOKUPS | ARES_OPT_SORTLIST;

    ares_channel channel = nullptr;
    int status = ares_init_options(&channel, &options, optmask);
    if (status != ARES_SUCCESS)
        throw AresError(name, "ares_init_options", status, __FILE__, __LINE__);
    // The guard destroys the channel on every path out, including the throws below.
    const base::Guard<ares_channel> destroy(channel, [](ares_channel c) { ares_destroy(c); });
    context.channel = channel;

    // A non-empty per-call list is built afresh; otherwise the list built at construction is
    // shared.
    const base::SharedPtr<ares_addr_port_node> list =
        servers && !servers->empty() ? toAresAddressList(*servers, m_config.port) : m_servers;
    status = ares_set_servers_ports(channel, list.get());
    if (status != ARES_SUCCESS)
        throw AresError(name, "ares_set_servers", status, __FILE__, __LINE__);

    // The callback may already have run when this returns, which is why the loop tests done before
    // waiting.
    ares_query(channel, name.c_str(), C_IN, type, &DnsResolver::queryCallback, &context);

    while (!context.done) {
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        // bits holds a readable and a writable flag per slot. Slots are taken from the front, so
        // the first slot with neither flag ends the scan.
        const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
        pollfd fds[ARES_GETSOCK_MAXNUM];
        std::uint64_t nfds = 0;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            const bool readable = ARES_GETSOCK_READABLE(bits, i);
            const bool writable = ARES_GETSOCK_WRITABLE(bits, i);
            if (!readable && !writable)
                break;
            fds[nfds].fd = sockets[i];
            // POLLIN is always watched, so replies are read even while a socket waits to write.
            fds[nfds].events = static_cast<short>(POLLIN | (writable ? POLLOUT : 0));
            fds[nfds].revents = 0;
            ++nfds;
        }
        timeval next;
        // Null when the channel has no pending deadline; IDLE_WAIT stands in then.
        timeval* timeout = ares_timeout(channel, nullptr, &next);
        timeval idle;
        if (!timeout) {
            idle.tv_sec = static_cast<time_t>(IDLE_WAIT);
            idle.tv_usec = 0;
            timeout = &idle;
        }
        selectFds(m_selectFactory, fds, nfds, timeout);

        bool processed = false;
        // Stops once the callback has run, leaving any other ready sockets unprocessed.
        for (std::uint64_t i = 0; i < nfds && !context.done; ++i) {
            // ARES_SOCKET_BAD tells ares_process_fd that side is not ready.
            const ares_socket_t readFd = (fds[i].revents & POLLIN) ? fds[i].fd : ARES_SOCKET_BAD;
            const ares_socket_t writeFd = (fds[i].revents & POLLOUT) ? fds[i].fd : ARES_SOCKET_BAD;
            if (readFd == ARES_SOCKET_BAD && writeFd == ARES_SOCKET_BAD)
                continue;
            ares_process_fd(channel, readFd, writeFd);
            processed = true;
        }
        // Nothing was ready: let the channel handle its time-outs.
        if (!processed && !context.done)
            ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    }

    // A fault while checking or storing the reply takes precedence over the status.
    if (context.failed)
        throw net::ResolverException(context.error.message(), context.error.file(), context.error.line());

    switch (context.status) {
    case ARES_SUCCESS:
        return context.count;
    // No such name and no data of the type both mean no records, not a failure.
    case ARES_ENODATA:
    case ARES_ENOTFOUND:
        return 0;
    case ARES_EFORMERR:
    case ARES_ESERVFAIL:
    case ARES_ENOTIMP:
    case ARES_EREFUSED:
    case ARES_ECONNREFUSED:
        throw AresError(name, "ares_process", context.status, __FILE__, __LINE__);
    case ARES_EBADNAME:
        throw debug::InvalidArgumentException("bad name: " + name, __FILE__, __LINE__);
    case ARES_ETIMEOUT:
        throw net::OperationTimedOut("ares_process", __FILE__, __LINE__);
    case ARES_ENOMEM:
        // Out of memory inside c-ares becomes the standard allocation failure.
        throw std::bad_alloc();
    case ARES_EDESTRUCTION:
        // This status means the channel was destroyed with the query pending. The guard destroys
        // it only after this switch, so reaching here is an assertion failure.
        throw debug::AssertionFailed(AresError::text(name, "ares_process", context.status), __FILE__,
                                     __LINE__);
    default:
        TAMRIX_FAIL("unexpected libares status: %d", context.status);
    }
}

void DnsResolver::queryCallback(void* arg, int status, int, unsigned char* abuf, int alen)
{
    // done is set before anything else, so the wait loop ends even when the reply is rejected
    // below.
    Context* const context = static_cast<Context*>(arg);
    context->status = status;
    context->done = true;
    // Other statuses carry no reply to store; query() turns them into exceptions.
    if (status != ARES_SUCCESS && status != ARES_ENODATA && status != ARES_ENOTFOUND)
        return;
    try {
        // alen is checked before the cast, so a negative length cannot become a huge unsigned
        // size.
        if (!abuf || alen < 0)
            throw BadResponse(__FILE__, __LINE__);
        DnsResponse response(abuf, static_cast<std::uint64_t>(alen));
        response.parse();
        // A reply to another question would be stored under the wrong name, so it is rejected.
        if (response.m_qclass != C_IN || response.m_qtype != context->type ||
            response.m_qname != context->name)
            throw BadResponse(__FILE__, __LINE__);
        // process() takes the resolver's mutex here, after the network wait is over.
        context->count = context->resolver->process(response, context->values);
    } catch (const debug::Exception& e) {
        context->failed = true;
        context->error = net::ResolverException(e.message(), e.file(), e.line());
    } catch (const std::exception& e) {
        context->failed = true;
        context->error = net::ResolverException(e.what(), "unknown", 0);
    } catch (...) {
        context->failed = true;
        context->error = net::ResolverException("Unknown exception", "unknown", 0);
    }
}

std::uint64_t DnsResolver::process(const DnsResponse& response, void* values)
{
    const base::Timestamp now = base::Timestamp::now();
    thread::Locked lock(m_mutex);
    // With SWEEP_INTERVAL at 300, a reply stored 301 s after the last sweep first sweeps the
    // caches with the same now, then stores.
    if (now - m_lastSweep >= SWEEP_INTERVAL)
        sweep(now);
    return m_caches.store(response, values, now);
}

void DnsResolver::sweep(const base::Timestamp& now)
{
    m_caches.sweep(now);
    // Only sweep() and clear() move m_lastSweep, each with the mutex held.
    m_lastSweep = now;
}

void DnsResolver::flush()
{
    const base::Timestamp now = base::Timestamp::now();
    thread::Locked lock(m_mutex);
    // Sweeps at once, whatever the interval, and restarts the sweep clock.
    sweep(now);
}

void DnsResolver::clear()
{
    const base::Timestamp now = base::Timestamp::now();
    thread::Locked lock(m_mutex);
    m_caches.clear();
    // Restarts the sweep clock as sweep() does.
    m_lastSweep = now;
}

void DnsResolver::chainTooLong(const std::string& name) const
{
    // Thrown by resolve() when a chain needs more than MAX_CNAME_CHAIN links; name is the one
    // first asked for.
    throw net::ResolverException("cannot resolve `" + name + "', CNAME chain too long", __FILE__, __LINE__);
}

} // namespace dns
} // namespace tamrix
