#include "libthread/Thread.h"

#include "libdebug/Assert.h"
#include "libthread/ThreadLocal.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cxxabi.h>
#include <pthread.h>
#include <time.h>
#include <vector>

namespace tamrix {
namespace thread {

struct Thread::Implementation {
    Implementation()
        : alive(false), failed(false), failure("Exception not initialized", "none", 0), owner(0)
    {
    }

    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    static Thread* make(bool alive);
    static Implementation& of(Thread* thread) { return *thread->m_impl; }
    static void deleteThread(Thread* thread) { delete thread; }
    static void* main(void* arg);
    void runAtExit();

    pthread_t m_pthread;
    // Read by other threads while this one runs.
    std::atomic<bool> alive;
    bool failed;
    base::SharedPtr<base::Task> task;
    ThreadFailed failure;
    std::vector<base::SharedPtr<base::Task>> atExit;
    Thread* owner;
};

namespace {

// Built on first use and never destroyed, so that threads still running
// while the process ends can ask for their current thread.
struct Registry {
    Registry()
        : mainThread(Thread::Implementation::make(true))
    {
        Thread::Implementation::of(mainThread).m_pthread = pthread_self();
        current.set(mainThread);
    }

    ThreadLocal<Thread*> current;
    Thread* mainThread;
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

// Makes the main thread's object during static initialisation, on the main
// thread.
struct MainThreadInstaller {
    MainThreadInstaller() { registry(); }
} l_mainThreadInstaller;

} // namespace

Thread* Thread::Implementation::make(bool alive)
{
    Thread* thread = new Thread;
    thread->m_impl->alive = alive;
    thread->m_impl->owner = thread;
    return thread;
}

void Thread::Implementation::runAtExit()
{
    // By index: an at-exit task may register further ones.
    for (std::size_t i = 0; i < atExit.size(); ++i) {
        try {
            base::SharedPtr<base::Task> task = atExit[i];
            task->run();
        } catch (abi::__forced_unwind&) {
            alive = false;
            throw;
        } catch (...) {
            // Dropped: the remaining tasks still run.
        }
    }
}

// The forced unwind of Thread::exit() carries no exception object, which the
// undefined-behaviour sanitizer takes for a reference bound to null.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((no_sanitize_undefined))
#endif
void* Thread::Implementation::main(void* arg)
{
    Implementation* impl = static_cast<Implementation*>(arg);
    registry().current.set(impl->owner);
    try {
        impl->task->run();
    } catch (abi::__forced_unwind&) {
        // Thread::exit(): the unwinding must go on, after the at-exit tasks.
        impl->runAtExit();
        impl->alive = false;
        throw;
    } catch (...) {
        impl->failed = true;
        debug::Exception active = debug::Exception::active();
        impl->failure = ThreadFailed(active.message(), active.file(), active.line());
    }
    impl->runAtExit();
    impl->alive = false;
    return 0;
}

Thread::Thread()
    : m_impl(new Implementation)
{
}

Thread::~Thread() = default;

void Thread::Delete::operator()(Thread* thread) const
{
    TAMRIX_EXPECT(pthread_join(thread->m_impl->m_pthread, 0) == 0);
    if (thread->m_impl->failed) {
        ThreadFailed failure(thread->m_impl->failure);
        Implementation::deleteThread(thread);
        throw failure;
    }
    Implementation::deleteThread(thread);
}

base::SharedPtr<Thread> Thread::create(base::SharedPtr<base::Task> task)
{
    TAMRIX_ASSERT(!task.empty());
    Thread* thread = Implementation::make(true);
    thread->m_impl->task = task;
    if (pthread_create(&thread->m_impl->m_pthread, 0, &Implementation::main, thread->m_impl.get()) != 0) {
        delete thread;
        throw ThreadCreationFailed("Thread creation failed", __FILE__, __LINE__);
    }
    // Should the counter fail to be made, the policy joins the thread at once.
    return base::SharedPtr<Thread>(
        thread, base::make_counter_from_dtor(base::make_destructor(thread, Delete())));
}

base::SharedPtr<Thread> Thread::create(base::Task& task)
{
    return create(base::fake_shared(task));
}

Thread* Thread::current()
{
    return registry().current.get();
}

uint64_t Thread::id()
{
    return static_cast<uint64_t>(pthread_self());
}

void Thread::sleep(const base::Timeout& timeout)
{
    double whole = 0.0;
    double fraction = std::modf(timeout.seconds(), &whole);
    struct timespec request;
    request.tv_sec = static_cast<time_t>(whole);
    request.tv_nsec = static_cast<long>(fraction * 1000000000.0);
    struct timespec remaining;
    int rv;
    while ((rv = nanosleep(&request, &remaining)) != 0 && errno == EINTR)
        request = remaining;
    TAMRIX_ASSERT(rv == 0 || errno == EINTR);
}

void Thread::exit()
{
    pthread_exit(0);
}

void Thread::atExit(base::SharedPtr<base::Task> task)
{
    Thread* self = current();
    TAMRIX_ASSERT(self != 0);
    self->m_impl->atExit.push_back(task);
}

void Thread::atExit(base::Task& task)
{
    atExit(base::fake_shared(task));
}

bool Thread::isAlive() const
{
    return m_impl->alive;
}

} // namespace thread
} // namespace tamrix
