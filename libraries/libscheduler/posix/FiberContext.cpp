#include "libscheduler/posix/FiberContext.h"

#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRIX_ASAN_FIBERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TAMRIX_ASAN_FIBERS)
#define TAMRIX_ASAN_FIBERS 1
#endif

#ifdef TAMRIX_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

#if !defined(__x86_64__)
#error "the fiber context switch is written for x86-64"
#endif

// Both routines push the callee-saved registers of the System V ABI and the
// MXCSR and x87 control words, in this order, and store the stack pointer
// through their first argument:
//   tamrix_fiber_switch(save, target): pops the same frame from target's
//     stack and returns into the context that saved it.
//   tamrix_fiber_launch(save, top, argument, entry): moves to the new stack
//     top (16-byte aligned), clears the frame pointer so that stack walks end
//     here, marks the return address undefined for the unwinder, and calls
//     entry(argument), which never returns.
extern "C" void tamrix_fiber_switch(void** save, void* target);
extern "C" void tamrix_fiber_launch(void** save, void* top, void* argument, void (*entry)(void*));

asm(R"(
    .text
    .p2align 4
    .globl tamrix_fiber_switch
    .hidden tamrix_fiber_switch
    .type tamrix_fiber_switch, @function
tamrix_fiber_switch:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %r15
    .cfi_adjust_cfa_offset -8
    popq %r14
    .cfi_adjust_cfa_offset -8
    popq %r13
    .cfi_adjust_cfa_offset -8
    popq %r12
    .cfi_adjust_cfa_offset -8
    popq %rbx
    .cfi_adjust_cfa_offset -8
    popq %rbp
    .cfi_adjust_cfa_offset -8
    ret
    .cfi_endproc
    .size tamrix_fiber_switch, .-tamrix_fiber_switch

    .p2align 4
    .globl tamrix_fiber_launch
    .hidden tamrix_fiber_launch
    .type tamrix_fiber_launch, @function
tamrix_fiber_launch:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    .cfi_undefined rip
    xorl %ebp, %ebp
    movq %rdx, %rdi
    callq *%rcx
    ud2
    .cfi_endproc
    .size tamrix_fiber_launch, .-tamrix_fiber_launch
)");

namespace tamrix {
namespace scheduler {

namespace {

#ifdef TAMRIX_ASAN_FIBERS
// The context that switched away last on this thread: the one whose stack
// the sanitizer reports as left when the target starts running.
thread_local FiberContext* t_leaving = nullptr;
#endif

} // namespace

FiberContext::FiberContext()
    : m_stackPointer(nullptr), m_started(true), m_entry(nullptr), m_argument(nullptr),
      m_stackBottom(nullptr), m_stackSize(0), m_fakeStack(nullptr)
{
}

FiberContext::FiberContext(char* stackBegin, std::size_t stackSize, Entry entry, void* argument)
    : m_stackPointer(reinterpret_cast<void*>(
          reinterpret_cast<std::uintptr_t>(stackBegin + stackSize) & ~std::uintptr_t(15))),
      m_started(false), m_entry(entry), m_argument(argument), m_stackBottom(stackBegin),
      m_stackSize(stackSize), m_fakeStack(nullptr)
{
}

void FiberContext::switchTo(FiberContext& target, bool final)
{
#ifdef TAMRIX_ASAN_FIBERS
    t_leaving = this;
    __sanitizer_start_switch_fiber(final ? nullptr : &m_fakeStack, target.m_stackBottom,
                                   target.m_stackSize);
#else
    (void)final;
#endif
    if (target.m_started) {
        tamrix_fiber_switch(&m_stackPointer, target.m_stackPointer);
    } else {
        target.m_started = true;
        tamrix_fiber_launch(&m_stackPointer, target.m_stackPointer, &target, &FiberContext::start);
    }
    finishSwitch();
}

void FiberContext::start(void* context)
{
    FiberContext* self = static_cast<FiberContext*>(context);
    self->finishSwitch();
    self->m_entry(self->m_argument);
}

void FiberContext::finishSwitch()
{
#ifdef TAMRIX_ASAN_FIBERS
    const void* bottom = nullptr;
    std::size_t size = 0;
    __sanitizer_finish_switch_fiber(m_fakeStack, &bottom, &size);
    if (t_leaving && t_leaving->m_stackSize == 0) {
        t_leaving->m_stackBottom = bottom;
        t_leaving->m_stackSize = size;
    }
#endif
}

} // namespace scheduler
} // namespace tamrix
