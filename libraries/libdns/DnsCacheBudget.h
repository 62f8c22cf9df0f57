// The byte bound that the answer caches of one DNS client share. The
// caches charge what each entry holds (an estimate: the values' own bytes
// and a fixed overhead per entry and per record) and mark every use of an
// entry with a number from one clock, so that fit() can evict the least
// recently used entry of all caches together until the charge is within
// the bound again. A bound on names alone lets a domain that serves 60 kB
// TXT records grow the caches by the better part of a gigabyte. One answer
// may take at most a share of the bound (maxAnswerBytes()); a larger one is
// not cached at all, so that no single reply flushes the others. Not
// locked: the owner serialises every call. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

class DnsCacheMember;

class DnsCacheBudget {
public:
    // What an entry takes besides its name and records: its list and index
    // nodes and the allocator's share.
    static constexpr std::size_t ENTRY_OVERHEAD = 256;
    // What a record takes besides its value: its node in the entry's set.
    static constexpr std::size_t RECORD_OVERHEAD = 48;
    // An answer may take at most 1/ANSWER_SHARE of the bound.
    static constexpr std::uint64_t ANSWER_SHARE = 256;

    explicit DnsCacheBudget(std::uint64_t maxBytes);
    DnsCacheBudget(const DnsCacheBudget&) = delete;
    DnsCacheBudget& operator=(const DnsCacheBudget&) = delete;

    // The member must outlive the budget's use; members are never removed.
    void join(DnsCacheMember& member);

    // A mark later than every mark given before.
    std::uint64_t use() { return ++m_clock; }

    void charge(std::uint64_t bytes) { m_bytes += bytes; }
    // Releasing more than was charged is an assertion failure.
    void release(std::uint64_t bytes);

    // Evicts the least recently used entries of all members until the
    // charge is within the bound or nothing is left.
    void fit();

    std::uint64_t bytes() const { return m_bytes; }
    std::uint64_t maxBytes() const { return m_maxBytes; }
    std::uint64_t maxAnswerBytes() const { return m_maxBytes / ANSWER_SHARE; }

    // The charge of an entry under name, without its records.
    static std::uint64_t entryBytes(const std::string& name)
    {
        // The name is held twice: in the entry and as the index key.
        return ENTRY_OVERHEAD + 2 * name.size();
    }

private:
    std::uint64_t m_maxBytes;
    std::uint64_t m_bytes;
    std::uint64_t m_clock;
    std::vector<DnsCacheMember*> m_members;
};

} // namespace dns
} // namespace tamrix
