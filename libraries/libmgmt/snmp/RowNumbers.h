// The row numbers of one SNMP table's keys, kept apart from the table
// adaptor so that they outlive it: the adaptor that a reloaded agent builds
// over the same map gives every key the number a manager already knows.
// Given keys; produces Unsigned32 row numbers. A key keeps its number until
// it is released; a new key gets the next number that no key holds (after
// 4294967295 comes 0), so a released number comes back only after the
// counter has wrapped. Adaptors of one map may share it at the same time:
// each asks for the number of the key it is told of and all get the same.
// Nothing fails but memory.
//
// Locking: m_mutex, held for one call; nothing else is taken under it.
#pragma once

#include "libbase/Virtual.h"
#include "libthread/Mutex.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace tamrix {
namespace mgmt {
namespace snmp {

template <class K>
class RowNumbers : public base::Virtual {
public:
    RowNumbers() : m_next(1) {}
    RowNumbers(const RowNumbers&) = delete;
    RowNumbers& operator=(const RowNumbers&) = delete;

    // The key's number, a new one when it holds none.
    uint32_t number(const K& key)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        const typename Numbers::const_iterator found = m_numbers.find(key);
        if (found != m_numbers.end())
            return found->second;
        for (;;) {
            const uint32_t row = m_next++; // wraps to 0 after 4294967295
            if (m_held.insert(row).second) {
                m_numbers.insert(std::make_pair(key, row));
                return row;
            }
        }
    }

    // The key gives its number up; a key that holds none is no fault, as
    // every adaptor sharing the numbers releases the key that left the map.
    void release(const K& key)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        const typename Numbers::iterator found = m_numbers.find(key);
        if (found == m_numbers.end())
            return;
        m_held.erase(found->second);
        m_numbers.erase(found);
    }

    // Releases every key that the predicate does not keep: the keys that
    // left the map while no adaptor followed it.
    template <class Keep>
    void retain(Keep keep)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        for (typename Numbers::iterator at = m_numbers.begin(); at != m_numbers.end();) {
            if (keep(at->first)) {
                ++at;
            } else {
                m_held.erase(at->second);
                at = m_numbers.erase(at);
            }
        }
    }

    // Where numbering goes on; only tests move it (to reach the wrap).
    void setNext(uint32_t row)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_next = row;
    }

private:
    using Numbers = std::map<K, uint32_t>;

    Numbers m_numbers;       // guarded by m_mutex
    std::set<uint32_t> m_held; // guarded by m_mutex; the numbers of m_numbers
    uint32_t m_next;         // guarded by m_mutex
    thread::Mutex m_mutex;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
