#include "libscheduler/posix/FiberStack.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TAMRIX_VALGRIND_STACKS 1
#endif
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRIX_ASAN_STACKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TAMRIX_ASAN_STACKS)
#define TAMRIX_ASAN_STACKS 1
#endif

#ifdef TAMRIX_ASAN_STACKS
#include <sanitizer/asan_interface.h>
#endif

namespace tamrix {
namespace scheduler {

namespace {

std::atomic<std::size_t> g_mapped(0);

// Words read over whatever the fiber kept there.
typedef std::uint64_t __attribute__((may_alias)) Word;
// Words tested at once: a block of zeros costs one branch.
const std::size_t BLOCK_WORDS = 8;
// Pages whose residency one mincore call reports: a default stack in one.
const std::size_t RESIDENCY_BATCH = 64;

} // namespace

FiberStack::FiberStack() : m_mapping(nullptr), m_mappingSize(0), m_begin(nullptr), m_size(0), m_valgrindId(0)
{
}

FiberStack::FiberStack(std::size_t size)
    : m_mapping(nullptr), m_mappingSize(0), m_begin(nullptr), m_size(0), m_valgrindId(0)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = usableSize(size);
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
    ++g_mapped;
#ifdef TAMRIX_VALGRIND_STACKS
    m_valgrindId = VALGRIND_STACK_REGISTER(m_begin, m_begin + m_size);
#endif
}

std::size_t FiberStack::highWaterMark() const
{
    return dirtyAbove(m_begin);
}

// The scan reads the free part below a suspended fiber's frames and the
// sanitizer's redzones inside them; neither is an error here. The stack is
// whole pages, so the words and blocks are aligned and fill it exactly; a
// byte-wise scan of a large, mostly unused stack would cost more than the
// connection that ran on it.
__attribute__((no_sanitize_address)) std::size_t FiberStack::dirtyAbove(const char* from) const
{
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_DISABLE_ERROR_REPORTING;
#endif
    const Word* word = reinterpret_cast<const Word*>(from);
    const Word* const last = reinterpret_cast<const Word*>(end());
    while (word != last) {
        Word any = 0;
        for (std::size_t i = 0; i < BLOCK_WORDS; ++i)
            any |= word[i];
        if (any != 0)
            break;
        word += BLOCK_WORDS;
    }
    const char* p = reinterpret_cast<const char*>(word);
    while (p != end() && *p == 0)
        ++p;
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_ENABLE_ERROR_REPORTING;
#endif
    return static_cast<std::size_t>(end() - p);
}

void FiberStack::scrub()
{
    if (empty())
        return;
#ifdef TAMRIX_ASAN_STACKS
    // The frames of the ended fiber never returned: their redzones are
    // still marked, and the next fiber starts with a clean stack.
    __asan_unpoison_memory_region(m_begin, m_size);
#endif
    // Pages the fiber never reached have no page behind them and read as
    // zero; reading them to find that out would cost a fault each. A page
    // that is not resident may also have been swapped out dirty: dropping
    // those below the lowest resident one makes them zero again, without a
    // shoot-down, since none of them is mapped.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = m_size / page;
    std::size_t lowest = pages;
    unsigned char resident[RESIDENCY_BATCH];
    for (std::size_t first = 0; first < pages && lowest == pages; first += RESIDENCY_BATCH) {
        const std::size_t count = pages - first < RESIDENCY_BATCH ? pages - first : RESIDENCY_BATCH;
        if (mincore(m_begin + first * page, count * page, resident) != 0) {
            lowest = 0; // then everything is scanned
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (resident[i] & 1) {
                lowest = first + i;
                break;
            }
        }
    }
    if (lowest != 0)
        madvise(m_begin, lowest * page, MADV_DONTNEED);
    const std::size_t used = dirtyAbove(m_begin + lowest * page);
    std::memset(end() - used, 0, used);
}

std::size_t FiberStack::mappedCount()
{
    return g_mapped.load();
}

std::size_t FiberStack::usableSize(std::size_t size)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size == 0 ? page : (size + page - 1) / page * page;
}

FiberStack::~FiberStack()
{
    if (!m_mapping)
        return;
#ifdef TAMRIX_VALGRIND_STACKS
    VALGRIND_STACK_DEREGISTER(m_valgrindId);
#endif
    munmap(m_mapping, m_mappingSize);
    --g_mapped;
}

} // namespace scheduler
} // namespace tamrix
