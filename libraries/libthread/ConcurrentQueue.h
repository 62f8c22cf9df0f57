// A first-in first-out queue of T between threads, bounded by a capacity
// (ConcurrentQueue::inf: unbounded). push blocks while the queue is full;
// try_pop never blocks. The mutex is held only for the list operation.
#pragma once

#include "libthread/Condition.h"
#include "libthread/Mutex.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

namespace tamrix {
namespace thread {

template <class T>
class ConcurrentQueue {
public:
    static constexpr uint64_t inf = std::numeric_limits<uint64_t>::max();

    explicit ConcurrentQueue(uint64_t capacity) : m_capacity(capacity), m_notEmpty(m_mutex), m_notFull(m_mutex) {}
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void push(const T& item)
    {
        {
            std::lock_guard<Mutex> guard(m_mutex);
            if (m_capacity != inf) {
                while (m_items.size() >= m_capacity)
                    m_notFull.wait();
            }
            m_items.push_back(item);
        }
        m_notEmpty.signal();
    }

    bool try_pop(T& item)
    {
        {
            std::lock_guard<Mutex> guard(m_mutex);
            if (m_items.empty())
                return false;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        // Every pop of a bounded queue wakes a pusher, not only the pop from
        // a full queue: after two pops in a row, the pusher woken by the
        // first fills one slot and a second waiting pusher must still wake.
        if (m_capacity != inf)
            m_notFull.signal();
        return true;
    }

    bool empty() const
    {
        std::lock_guard<Mutex> guard(m_mutex);
        return m_items.empty();
    }

private:
    std::deque<T> m_items;
    uint64_t m_capacity;
    mutable Mutex m_mutex;
    Condition m_notEmpty;
    Condition m_notFull;
};

template <class T>
const uint64_t ConcurrentQueue<T>::inf;

} // namespace thread
} // namespace tamrix
