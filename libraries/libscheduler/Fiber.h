// User-level threads: a fiber runs one base::Task on a stack of its own
// inside the thread that created it and gives the processor away only at
// explicit switch points (step into another fiber, yield back to the one
// that stepped into it). Nothing is preemptive and a fiber never leaves its
// thread. Every thread also has a primary fiber standing for its own stack.
// A fiber's stack comes from its thread's spare stacks when one fits and
// goes back to them when the fiber is deleted; either way it reads as zero
// throughout when the fiber is made, and a guard page lies below it.
// A failing task never crosses a switch: it ends its fiber and reaches the
// owner as FiberFailed when the last SharedPtr to the fiber is reset.
// Switching to an ended fiber throws FiberTerminated; misuse is an
// assertion failure.
//
// Rule for code that runs in fibers: never switch (step, yield, or any
// blocking call that parks the fiber) inside a catch block. The C++ runtime
// keeps the exception being handled per thread, not per fiber, so another
// fiber would see or end it. Copy what is needed from the exception, leave
// the handler, then do the I/O.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"

#include <cstddef>

namespace tamrix {
namespace base {
class Task;
}

namespace scheduler {

class Fiber {
public:
    // Large enough for name resolution, formatted output and regular
    // expressions called from a fiber; only the pages touched use memory.
    static const unsigned long DEFAULT_STACK_SIZE;

    // Destroy policies of SharedPtr<Fiber>.
    struct Delete {
        void operator()(Fiber* fiber) const;
    };
    // The policy of every fiber create() returns: steps the fiber until its
    // task has ended, then deletes it; throws FiberFailed if the task failed.
    struct WaitAndDelete {
        void operator()(Fiber* fiber) const;
    };

    // The fiber is alive and its task not yet started.
    static base::SharedPtr<Fiber> create(base::SharedPtr<base::Task> task, unsigned long stackSize);
    // The caller keeps the task alive.
    static base::SharedPtr<Fiber> create(base::Task& task, unsigned long stackSize);
    static base::SharedPtr<Fiber> create(base::Task& task);
    static base::SharedPtr<Fiber> create(base::SharedPtr<base::Task> task);

    // The fiber running on this thread (the primary fiber if none was made).
    static Fiber& current();

    // Switches to this fiber; returns when some fiber switches back. Throws
    // AbortFiber then if the calling fiber was aborted meanwhile.
    void step();
    // Switches back to the fiber that last stepped into the current one.
    static void yield();
    // Asks a suspended fiber to end: AbortFiber is thrown inside it when it
    // is next resumed (a fiber that never ran ends without running its task).
    void abort();

    bool isAlive() const;
    // The deepest the fiber's stack has been used, in bytes; 0 for a
    // primary fiber and for one that never ran.
    std::size_t maxStackUsed() const;
    // The stack the calling fiber uses now; 0 for a primary fiber.
    static std::size_t currentStackUse();

    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

private:
    struct Implementation;

    Fiber();
    static void entry(void* fiber);
    void switchFrom(Fiber& from);

    base::UniquePtr<Implementation> m_impl;
};

} // namespace scheduler
} // namespace tamrix
