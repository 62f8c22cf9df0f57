// The saved machine context of one fiber and the switch between two of them
// on one thread: callee-saved registers and the floating-point control words
// are kept on the fiber's own stack, its stack pointer here. Given, for a new
// fiber, the bounds of its stack and the routine it starts with; a switch
// never fails. The switch is our own few instructions rather than
// setjmp/longjmp, whose checked forms abort when they cross stacks; it tells
// the address sanitizer about every change of stack.
#pragma once

#include <cstddef>

namespace tamrix {
namespace scheduler {

class FiberContext {
public:
    typedef void (*Entry)(void* argument);

    // The context of a stack that already runs (a thread's own stack).
    FiberContext();
    // A context that starts entry(argument) on the given stack at its first
    // switch; entry must never return.
    FiberContext(char* stackBegin, std::size_t stackSize, Entry entry, void* argument);

    FiberContext(const FiberContext&) = delete;
    FiberContext& operator=(const FiberContext&) = delete;

    // Saves the running context here and resumes target; returns when some
    // context switches back. final: this context is never resumed again.
    void switchTo(FiberContext& target, bool final = false);

private:
    static void start(void* context);
    void finishSwitch();

    void* m_stackPointer;
    bool m_started;
    Entry m_entry;
    void* m_argument;
    // Known to the address sanitizer; for a thread's stack learnt at the first
    // switch away from it. Unused in builds without it.
    [[maybe_unused]] const void* m_stackBottom;
    [[maybe_unused]] std::size_t m_stackSize;
    [[maybe_unused]] void* m_fakeStack;
};

} // namespace scheduler
} // namespace tamrix
