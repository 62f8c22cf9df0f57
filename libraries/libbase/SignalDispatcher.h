// Turns POSIX signals into ordinary calls on a normal thread. The one
// process-wide dispatcher (Singleton<SignalDispatcher>::instance()) installs
// a C handler for every signal that has a registered SignalHandler; that
// handler only writes one byte naming the signal into a socket pair, and
// run(), on the thread of the caller's choice, reads the bytes and calls the
// signal's handlers in registration order, dropping what they throw.
// Dispositions are installed without the restart flag, so blocking calls
// elsewhere may fail with EINTR. Registration (add, remove, reset, ignore)
// happens on the thread that runs run() or while it does not run;
// shutdown() may come from any thread. Failed system calls throw
// debug::Exception named after the call; misuse is an assertion failure.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Signal.h"
#include "libbase/SignalHandler.h"
#include "libbase/Singleton.h"
#include "libbase/Task.h"
#include "libbase/UniquePtr.h"

namespace tamrix {
namespace base {

class SignalDispatcher : public Task, public Singleton<SignalDispatcher> {
public:
    // A handler that ends run() after the signal's other handlers.
    class Shutdown : public SignalHandler {
    public:
        void process(Signal signal) override;
    };

    // The body of the C handler: never blocks, never throws; a signal that
    // cannot be passed on is dropped.
    struct SystemCallback {
        static void process(int signum);
    };

    // The same handler may be added twice and then runs twice. KILL is
    // never touched by any of these operations.
    void add(SharedPtr<SignalHandler> handler, Signals signals);
    // Takes every registration of the handler off those signals; a signal
    // left without handlers gets its default disposition again.
    void remove(SharedPtr<SignalHandler> handler, Signals signals);
    // Default disposition, no handlers.
    void reset(Signals signals);
    // Ignored, no handlers.
    void ignore(Signals signals);

    // Dispatches until shutdown; add() must have been called first. Once
    // shut down, the dispatcher stays so: a later run() returns at once.
    void run() override;
    void shutdown();

    struct Implementation;

private:
    // One instance only: the C handler knows a single pipe.
    friend class Singleton<SignalDispatcher>;
    SignalDispatcher();
    // Restores the default disposition of every signal.
    ~SignalDispatcher() override;

    UniquePtr<Implementation> m_impl;
};

} // namespace base
} // namespace tamrix
