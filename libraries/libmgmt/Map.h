// The value of a table-like management variable: entries ordered by key and
// the listeners that follow its keys. Given keys and listeners; produces
// references to entries (a missing one is made from V's default
// constructor) and tells every listener once per key that enters or leaves.
// Copying copies the entries only: the copy has no listeners, and assigning
// to a map replaces its entries, keeps its listeners and tells nobody.
// Locking: the entries are guarded by the lock of the variable that holds
// the map (Monitor), which every caller holds; the listener set has its own
// mutex, taken only under that lock. Listener failures reach the caller
// after the change was made.
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/MapListener.h"
#include "libthread/Mutex.h"

#include <map>
#include <mutex>
#include <set>

namespace tamrix {
namespace mgmt {

template <class K, class V>
class Map {
public:
    using Entries = std::map<K, V>;
    using Listener = MapListener<K>;

    Map() = default;
    Map(const Map& other) : m_entries(other.m_entries) {}
    Map& operator=(const Map& other)
    {
        if (this != &other)
            m_entries = other.m_entries;
        return *this;
    }

    // The key's entry; a new one is inserted first and announced.
    V& operator[](const K& key)
    {
        const std::pair<typename Entries::iterator, bool> found = m_entries.try_emplace(key);
        if (found.second)
            notify(&Listener::onInsert, found.first->first);
        return found.first->second;
    }

    // Removes the key's entry; true (after the announcement) when there was one.
    bool erase(const K& key)
    {
        const typename Entries::iterator found = m_entries.find(key);
        if (found == m_entries.end())
            return false;
        const K copy = found->first;
        m_entries.erase(found);
        notify(&Listener::onErase, copy);
        return true;
    }

    const Entries& entries() const { return m_entries; }

    // The listener first learns every present key, in key order, then
    // every later change. Registering the same listener twice has no
    // further effect.
    void addListener(const base::SharedPtr<Listener>& listener)
    {
        {
            std::lock_guard<thread::Mutex> guard(m_listenerMutex);
            if (m_listeners.count(listener) != 0)
                return;
        }
        for (const auto& entry : m_entries)
            listener->onInsert(entry.first);
        std::lock_guard<thread::Mutex> guard(m_listenerMutex);
        m_listeners.insert(listener);
    }

    void removeListener(const base::SharedPtr<Listener>& listener)
    {
        std::lock_guard<thread::Mutex> guard(m_listenerMutex);
        m_listeners.erase(listener);
    }

private:
    void notify(void (Listener::*event)(const K&), const K& key)
    {
        std::lock_guard<thread::Mutex> guard(m_listenerMutex);
        for (const base::SharedPtr<Listener>& listener : m_listeners)
            ((*listener).*event)(key);
    }

    Entries m_entries;
    std::set<base::SharedPtr<Listener>> m_listeners; // guarded by m_listenerMutex
    thread::Mutex m_listenerMutex;
};

} // namespace mgmt
} // namespace tamrix
