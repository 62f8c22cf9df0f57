/*
 * Runs fibers as saved contexts switched within one thread. Each Fiber owns an Implementation
 * holding its pooled stack, its context, its state flags, its task and the fiber that last stepped
 * into it. A thread-local pointer names the running fiber, and current() lazily makes a primary
 * fiber for the thread's own stack. step() records the caller and switches in. entry() runs the
 * task on the new stack, stores any failure, marks the fiber dead and yields back. The
 * WaitAndDelete policy steps a fiber until it is dead, deletes it and rethrows a stored failure.
 */
#include "libscheduler/Fiber.h"

#include "libbase/Task.h"
#include "libdebug/Assert.h"
#include "libscheduler/FiberExceptions.h"
#include "libscheduler/posix/FiberContext.h"
#include "libscheduler/posix/FiberStack.h"
#include "libscheduler/posix/FiberStackPool.h"
#include "libthread/ThreadLocal.h"

#include <cstdlib>

namespace tamrix {
namespace scheduler {

// 256 KiB: glibc's name resolution and formatted output of large numbers
// take tens of KiB of stack, and the regular-expression engine keeps its
// first backtracking frames on the stack.
const unsigned long Fiber::DEFAULT_STACK_SIZE = 0x40000;

struct Fiber::Implementation {
    // A primary fiber: the thread's own stack, already running.
    Implementation() : m_alive(true), m_aborted(false), m_failed(false), m_active(false),
                       m_failure("Exception not initialized", "none", 0), m_caller(nullptr)
    {
    }

    // A created fiber, on a stack of its thread's pool.
    Implementation(std::size_t stackSize, Fiber* self)
        : m_stack(FiberStackPool::acquire(stackSize)),
          m_context(m_stack->begin(), m_stack->size(), &Fiber::entry, self), m_alive(true), m_aborted(false),
          m_failed(false), m_active(false), m_failure("Exception not initialized", "none", 0), m_caller(nullptr)
    {
    }

    ~Implementation()
    {
        // A primary fiber has no pooled stack, so there is nothing to return.
        if (!m_stack.empty())
            FiberStackPool::release(std::move(m_stack));
    }

    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    // The empty stack for a primary fiber.
    const FiberStack& stack() const
    {
        // Shared empty stack, so stack() never dereferences a null m_stack for a primary fiber.
        static const FiberStack s_none;
        return m_stack.empty() ? s_none : *m_stack;
    }

    base::UniquePtr<FiberStack> m_stack;
    FiberContext m_context;
    // Cleared only at the end of entry(); step() and yield() throw FiberTerminated on a fiber
    // where it is false.
    bool m_alive;
    bool m_aborted;
    bool m_failed;
    // Set for the running fiber by switchFrom() and current(); step() and yield() assert that the
    // target is not running.
    bool m_active;
    base::SharedPtr<base::Task> m_task;
    FiberFailed m_failure;
    // Set by step() and read by yield(); it stays null in a primary fiber, so yield() from one
    // fails its assertion.
    Fiber* m_caller;
};

namespace {

thread::ThreadLocal<Fiber*>& activeFiber()
{
    static thread::ThreadLocal<Fiber*> t_activeFiber;
    return t_activeFiber;
}

// Deleted when its thread ends.
thread::ThreadLocal<base::UniquePtr<Fiber>>& primaryFiber()
{
    static thread::ThreadLocal<base::UniquePtr<Fiber>> t_primaryFiber;
    return t_primaryFiber;
}

} // namespace

Fiber::Fiber() = default;

Fiber::~Fiber() = default;

base::SharedPtr<Fiber> Fiber::create(base::SharedPtr<base::Task> task, unsigned long stackSize)
{
    TAMRIX_ASSERT(!task.empty());
    // The UniquePtr frees the Fiber if acquiring the stack or building the context throws.
    base::UniquePtr<Fiber> fiber(new Fiber());
    fiber->m_impl.reset(new Implementation(stackSize, fiber.get()));
    fiber->m_impl->m_task = task;
    // Ownership passes to a SharedPtr whose last reset runs WaitAndDelete rather than a plain
    // delete.
    Fiber* created = fiber.release();
    return base::SharedPtr<Fiber>(
        created, base::make_counter_from_dtor(base::make_destructor(created, WaitAndDelete())));
}

base::SharedPtr<Fiber> Fiber::create(base::Task& task, unsigned long stackSize)
{
    return create(base::fake_shared(task), stackSize);
}

base::SharedPtr<Fiber> Fiber::create(base::Task& task)
{
    return create(base::fake_shared(task), DEFAULT_STACK_SIZE);
}

base::SharedPtr<Fiber> Fiber::create(base::SharedPtr<base::Task> task)
{
    return create(task, DEFAULT_STACK_SIZE);
}

Fiber& Fiber::current()
{
    // The first call on a thread makes the primary fiber, marked active because the thread is
    // already running on it.
    if (Fiber* active = activeFiber().get())
        return *active;
    base::UniquePtr<Fiber> primary(new Fiber());
    primary->m_impl.reset(new Implementation());
    primary->m_impl->m_active = true;
    Fiber* fiber = primary.get();
    primaryFiber().set(std::move(primary));
    activeFiber().set(fiber);
    return *fiber;
}

void Fiber::step()
{
    Fiber* from = &current();
    Fiber* to = this;
    TAMRIX_ASSERT(from != to);
    TAMRIX_ASSERT(!to->m_impl->m_active);
    if (!to->m_impl->m_alive)
        throw FiberTerminated(__FILE__, __LINE__);
    // Recorded before switching, so the target's yield() returns control to this caller.
    to->m_impl->m_caller = from;
    to->switchFrom(*from);
}

void Fiber::yield()
{
    Fiber* from = &current();
    Fiber* to = from->m_impl->m_caller;
    TAMRIX_ASSERT(to != 0);
    TAMRIX_ASSERT(from != to);
    TAMRIX_ASSERT(!to->m_impl->m_active);
    if (!to->m_impl->m_alive)
        throw FiberTerminated(__FILE__, __LINE__);
    to->switchFrom(*from);
}

void Fiber::switchFrom(Fiber& from)
{
    // State is updated before switchTo because that call does not return until some fiber switches
    // back. Its second argument is true only on the final yield from entry().
    from.m_impl->m_active = false;
    m_impl->m_active = true;
    activeFiber().set(this);
    from.m_impl->m_context.switchTo(m_impl->m_context, !from.m_impl->m_alive);
    // Resumed: from runs again.
    if (from.m_impl->m_aborted)
        throw AbortFiber(__FILE__, __LINE__);
}

void Fiber::abort()
{
    TAMRIX_ASSERT(m_impl->m_alive);
    TAMRIX_ASSERT(!m_impl->m_active);
    // Only a flag; switchFrom() or entry() acts on it when the fiber next runs.
    m_impl->m_aborted = true;
}

bool Fiber::isAlive() const
{
    return m_impl->m_alive;
}

std::size_t Fiber::maxStackUsed() const
{
    return m_impl->stack().highWaterMark();
}

std::size_t Fiber::currentStackUse()
{
    const FiberStack& stack = current().m_impl->stack();
    if (stack.empty())
        return 0;
    const char* frame = static_cast<const char*>(__builtin_frame_address(0));
    // Measured down from end(); for example, a frame 0x300 bytes below end() gives 768.
    return static_cast<std::size_t>(stack.end() - frame);
}

void Fiber::entry(void* fiber)
{
    Fiber* self = &Fiber::current();
    // The frame address rather than a local's: the address sanitizer may
    // keep locals elsewhere.
    const char* frame = static_cast<const char*>(__builtin_frame_address(0));
    // Checks that entry() runs as the fiber it was made for and within that fiber's stack bounds.
    if (self != fiber || frame < self->m_impl->m_stack->begin())
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                    "(char*)&self >= &*self->m_impl->m_stack.begin()");
    if (frame >= self->m_impl->m_stack->end())
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                    "(char*)&self < &*self->m_impl->m_stack.end()");
    TAMRIX_ASSERT(!self->m_impl->m_task.empty());
    // A fiber aborted before its first run ends without running its task.
    if (!self->m_impl->m_aborted) {
        try {
            self->m_impl->m_task->run();
        } catch (const AbortFiber&) {
        } catch (...) {
            // Message, file and line are copied into m_failure so they outlive the handler and can
            // be rethrown by WaitAndDelete.
            const debug::Exception failure = debug::Exception::active();
            self->m_impl->m_failed = true;
            self->m_impl->m_failure = FiberFailed(failure.message(), failure.file(), failure.line());
        }
    }
    self->m_impl->m_alive = false;
    // Outside the handler: the exception being handled belongs to the thread.
    Fiber::yield();
    // Reached only if the dead fiber were resumed, which step() and yield() prevent by throwing.
    std::abort(); // never resumed
}

void Fiber::Delete::operator()(Fiber* fiber) const
{
    delete fiber;
}

void Fiber::WaitAndDelete::operator()(Fiber* fiber) const
{
    // A fiber cannot wait for itself, since stepping into itself is forbidden.
    TAMRIX_ASSERT(fiber != &Fiber::current());
    // The fiber is deleted even when FiberFailed is thrown below.
    base::UniquePtr<Fiber> owner(fiber);
    // Each step runs the fiber until it yields; the final yield in entry() clears m_alive.
    while (fiber->m_impl->m_alive)
        fiber->step();
    if (fiber->m_impl->m_failed)
        throw FiberFailed(fiber->m_impl->m_failure);
}

} // namespace scheduler
} // namespace tamrix
