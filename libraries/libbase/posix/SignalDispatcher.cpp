/*
 * Moves POSIX signals out of signal context into an ordinary thread. The C handler turns each
 * signal number into a Signal and writes it as one byte into the non-blocking end of a socket
 * pair. run() reads the other end and calls every handler registered for that signal, in order of
 * registration. add() creates the pipe on first use and installs the C handler; remove(), reset()
 * and ignore() drop handlers and set the default or ignoring action. shutdown() sets a flag and
 * writes a wake-up byte, so add() must come before run() and shutdown() ends it.
 */
#include "libbase/SignalDispatcher.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace base {

namespace {

// The byte that wakes run() without naming a signal.
const int WAKE_UP = 255;

// The end the C handler writes; -1 while there is no pipe.
std::atomic<int> g_sink{-1};

// Maps the seven named signals to their POSIX numbers; any other value ends in TAMRIX_FAIL.
int toPosix(Signal signal)
{
    switch (signal) {
    case HUP:
        return SIGHUP;
    case INT:
        return SIGINT;
    case QUIT:
        return SIGQUIT;
    case KILL:
        return SIGKILL;
    case USR1:
        return SIGUSR1;
    case USR2:
        return SIGUSR2;
    case TERM:
        return SIGTERM;
    }
    TAMRIX_FAIL("invalid signal");
}

// -1 for a number that names none of them.
int fromPosix(int signum)
{
    switch (signum) {
    case SIGHUP:
        return HUP;
    case SIGINT:
        return INT;
    case SIGQUIT:
        return QUIT;
    case SIGKILL:
        return KILL;
    case SIGUSR1:
        return USR1;
    case SIGUSR2:
        return USR2;
    case SIGTERM:
        return TERM;
    default:
        return -1;
    }
}

// Installed with C linkage as the sigaction handler for every signal that has handlers; it only
// forwards the number.
extern "C" void dispatchSignal(int signum)
{
    SignalDispatcher::SystemCallback::process(signum);
}

// No restart flag: interrupted calls fail with EINTR.
void setSignalHandlerFunc(Signal signal, void (*function)(int))
{
    const int signum = toPosix(signal);
    struct sigaction action = {};
    action.sa_handler = function;
    // A full mask blocks every signal while the handler runs, so one handler call is not
    // interrupted by another.
    if (sigfillset(&action.sa_mask) != 0)
        throw debug::Exception("sigfillset", __FILE__, __LINE__);
    action.sa_flags = 0;
    if (sigaction(signum, &action, 0) != 0)
        throw debug::Exception("sigaction", __FILE__, __LINE__);
}

} // namespace

struct SignalDispatcher::Implementation {
    // A connected pair of local stream sockets: run() reads the source,
    // blocking; the C handler writes the sink, which never blocks.
    class Pipe {
    public:
        // Only the sink is non-blocking: a full socket buffer makes the handler's write fail
        // instead of hanging in signal context, while run() can sleep on the source until a byte
        // arrives.
        Pipe()
        {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
                throw debug::Exception("socketpair", __FILE__, __LINE__);
            const int flags = fcntl(ends[1], F_GETFL);
            if (flags == -1 || fcntl(ends[1], F_SETFL, flags | O_NONBLOCK) == -1) {
                ::close(ends[0]);
                ::close(ends[1]);
                throw debug::Exception("fcntl", __FILE__, __LINE__);
            }
            m_source = ends[0];
            m_sink = ends[1];
            // Publishes the sink to the C handler; while g_sink is -1, handled signals are
            // dropped.
            g_sink.store(m_sink);
        }

        ~Pipe()
        {
            // Reset before closing, so the handler sees -1 rather than a descriptor that is about
            // to be closed.
            g_sink.store(-1);
            ::close(m_source);
            ::close(m_sink);
        }

        Pipe(const Pipe&) = delete;
        Pipe& operator=(const Pipe&) = delete;

        void push(int value)
        {
            // One byte per event, so each pop() yields one whole event.
            unsigned char buffer = static_cast<unsigned char>(value);
            TAMRIX_EXPECT(write(m_sink, &buffer, 1) == 1);
        }

        int pop()
        {
            unsigned char buffer = 0;
            for (;;) {
                const ssize_t rv = read(m_source, &buffer, 1);
                if (rv == 1)
                    return buffer;
                if (rv < 0 && errno == EINTR)
                    continue;
                // The sink is ours, so an end of stream is a failure as well.
                throw debug::Exception("read", __FILE__, __LINE__);
            }
        }

    private:
        int m_source = -1;
        int m_sink = -1;
    };

    typedef std::vector<SharedPtr<SignalHandler>> Handlers;

    std::map<Signal, Handlers> handlers;
    SharedPtr<Pipe> pipe;
    // Set by shutdown() or by the Shutdown handler; run() checks it before each read.
    std::atomic<bool> shutdown{false};
};

void SignalDispatcher::Shutdown::process(Signal)
{
    // Sets the flag only; run() sees it once the current dispatch returns, before its next read.
    Singleton<SignalDispatcher>::instance().m_impl->shutdown = true;
}

void SignalDispatcher::SystemCallback::process(int signum)
{
    // write() in signal context may change errno under the interrupted code, so the value is
    // restored.
    const int saved = errno;
    const int value = fromPosix(signum);
    // An unknown number gives -1 and is dropped, as is any Signal outside SIGNAL_ALL.
    if (value >= 0 && SIGNAL_ALL.isSet(static_cast<Signal>(value))) {
        const int sink = g_sink.load();
        // Before the first add() there is no sink and the signal is lost.
        if (sink >= 0) {
            unsigned char buffer = static_cast<unsigned char>(value);
            // A full sink drops the signal.
            if (write(sink, &buffer, 1) != 1) {
            }
        }
    }
    errno = saved;
}

SignalDispatcher::SignalDispatcher()
    : m_impl(new Implementation)
{
}

SignalDispatcher::~SignalDispatcher()
{
    try {
        // ~Signals() covers every signal, so each managed signal gets its default action back.
        reset(~Signals());
    } catch (...) {
        // A destructor cannot report it.
    }
}

void SignalDispatcher::add(SharedPtr<SignalHandler> handler, Signals signals)
{
    TAMRIX_ASSERT(!handler.empty());
    // The pipe exists before any action is installed, so the first signal already finds a sink.
    if (m_impl->pipe.empty())
        m_impl->pipe = make_shared<Implementation::Pipe>();
    // The same handler added twice for a signal is called twice per signal.
    for (Signal signal : signals & SIGNAL_ALL) {
        m_impl->handlers[signal].push_back(handler);
        setSignalHandlerFunc(signal, dispatchSignal);
    }
}

void SignalDispatcher::remove(SharedPtr<SignalHandler> handler, Signals signals)
{
    for (Signal signal : signals & SIGNAL_ALL) {
        // Every entry equal to the handler is removed, duplicates included. When none remain, the
        // default action returns, even for a signal that had no list, and an empty list stays in
        // the map.
        Implementation::Handlers list;
        std::map<Signal, Implementation::Handlers>::iterator it = m_impl->handlers.find(signal);
        if (it != m_impl->handlers.end())
            list = it->second;
        Implementation::Handlers kept;
        for (const SharedPtr<SignalHandler>& entry : list)
            if (entry != handler)
                kept.push_back(entry);
        if (kept.empty())
            setSignalHandlerFunc(signal, SIG_DFL);
        m_impl->handlers[signal].swap(kept);
    }
}

void SignalDispatcher::reset(Signals signals)
{
    for (Signal signal : signals & SIGNAL_ALL) {
        // The action is set before the handlers are dropped, so a failing sigaction throws and
        // leaves the list in place.
        setSignalHandlerFunc(signal, SIG_DFL);
        m_impl->handlers.erase(signal);
    }
}

void SignalDispatcher::ignore(Signals signals)
{
    for (Signal signal : signals & SIGNAL_ALL) {
        // With SIG_IGN the C handler never runs for this signal, so its handlers are dropped.
        setSignalHandlerFunc(signal, SIG_IGN);
        m_impl->handlers.erase(signal);
    }
}

void SignalDispatcher::run()
{
    // The pipe exists only after an add().
    TAMRIX_ASSERT(!m_impl->pipe.empty());
    // A local owner keeps the pipe open for the whole loop.
    SharedPtr<Implementation::Pipe> pipe = m_impl->pipe;
    while (!m_impl->shutdown) {
        // Blocks until the C handler or shutdown() writes a byte; a read error or end of stream
        // throws out of run().
        const int value = pipe->pop();
        // A byte naming no signal, such as the wake-up byte, is skipped, and the loop then checks
        // the shutdown flag again.
        if (value < HUP || value > TERM)
            continue;
        std::map<Signal, Implementation::Handlers>::const_iterator it =
            m_impl->handlers.find(static_cast<Signal>(value));
        if (it == m_impl->handlers.end())
            continue;
        // A copy: handlers may register or remove handlers.
        const Implementation::Handlers list = it->second;
        for (const SharedPtr<SignalHandler>& handler : list) {
            try {
                handler->process(static_cast<Signal>(value));
            } catch (...) {
                // Handlers' failures never end the dispatch.
            }
        }
    }
}

void SignalDispatcher::shutdown()
{
    // The flag is set before the wake-up byte is written, so the woken run() sees it and returns.
    m_impl->shutdown = true;
    // Before the first add there is no run() to wake.
    if (!m_impl->pipe.empty())
        m_impl->pipe->push(WAKE_UP);
}

} // namespace base
} // namespace tamrix
