#include "libscheduler/posix/FiberStack.h"

#include <new>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TAMRIX_VALGRIND_STACKS 1
#endif
#endif

namespace tamrix {
namespace scheduler {

FiberStack::FiberStack() : m_mapping(nullptr), m_mappingSize(0), m_begin(nullptr), m_size(0), m_valgrindId(0)
{
}

FiberStack::FiberStack(std::size_t size)
    : m_mapping(nullptr), m_mappingSize(0), m_begin(nullptr), m_size(0), m_valgrindId(0)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = size == 0 ? page : (size + page - 1) / page * page;
    if (usable < size)
        throw std::bad_alloc();
    // Nothing is reserved up front: untouched pages of a large stack cost no
    // memory, and anonymous pages start as zero bytes.
    void* mapping = mmap(nullptr, usable + page, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    char* begin = static_cast<char*>(mapping) + page;
    if (mprotect(begin, usable, PROT_READ | PROT_WRITE) != 0) {
        munmap(mapping, usable + page);
        throw std::bad_alloc();
    }
    m_mapping = mapping;
    m_mappingSize = usable + page;
    m_begin = begin;
    m_size = usable;
#ifdef TAMRIX_VALGRIND_STACKS
    m_valgrindId = VALGRIND_STACK_REGISTER(m_begin, m_begin + m_size);
#endif
}

// The scan reads the free part below a suspended fiber's frames and the
// sanitizer's redzones inside them; neither is an error here.
__attribute__((no_sanitize_address)) std::size_t FiberStack::highWaterMark() const
{
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_DISABLE_ERROR_REPORTING;
#endif
    const char* p = m_begin;
    while (p != end() && *p == 0)
        ++p;
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_ENABLE_ERROR_REPORTING;
#endif
    return static_cast<std::size_t>(end() - p);
}

FiberStack::~FiberStack()
{
    if (!m_mapping)
        return;
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_STACK_DEREGISTER(m_valgrindId);
#endif
    munmap(m_mapping, m_mappingSize);
}

} // namespace scheduler
} // namespace tamrix
