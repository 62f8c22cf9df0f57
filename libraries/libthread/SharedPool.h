// A locked pool of reusable items (client connections) that several threads
// or fibers share. Given a factory that makes and checks items, an event
// whose mutex is the pool's lock and on which callers wait for a free item,
// and the base period and starting value of a floating average of the
// number of outstanding requests. acquire() hands out the oldest idle item
// that passes its check, else a new one while the number of items is below
// the cap (the integer part of that average, kept within the pool's
// limits), else waits; create() always makes a new one. The pointer handed
// out returns the item when its last copy goes: an item marked with reuse()
// becomes idle again while the pool is not over its cap, any other is
// destroyed. Factory failures reach the caller with the pool's counts
// restored. Creating, checking and destroying items run without the lock.
// Misuse (an unknown item, a flush while items are out, limits below 1) is
// an assertion failure. The pool must outlive every pointer it handed out.
#pragma once

#include "libbase/Destructor.h"
#include "libbase/FloatingAverage.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libthread/Locked.h"
#include "libthread/Mutex.h"
#include "libthread/SharedPoolEvent.h"
#include "libthread/SharedPoolFactory.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace tamrix {
namespace thread {

template <class T>
class SharedPool {
public:
    // The upper limit that stands for "no limit".
    static constexpr std::uint64_t UNLIMITED = 4294967295u;

    // Destroy policy of the pointers handed out: gives the item back.
    struct Release {
        SharedPool* pool;
        void operator()(T* item) const { pool->release(item); }
    };

    SharedPool(SharedPoolFactory<T>& factory, SharedPoolEvent& event, const base::Timeout& base,
               std::uint64_t initialAverage)
        : m_factory(factory), m_event(event), m_limits(1, UNLIMITED),
          m_usage(base, static_cast<double>(initialAverage))
    {
    }

    ~SharedPool()
    {
        try {
            flush();
        } catch (...) {
            // Items still handed out: nothing more can be done here.
        }
    }

    SharedPool(const SharedPool&) = delete;
    SharedPool& operator=(const SharedPool&) = delete;

    base::SharedPtr<T> acquire()
    {
        base::SharedPtr<T> item;
        {
            Locked locked(m_event.mutex());
            countUp();
            try {
                for (;;) {
                    item = reuseItem();
                    if (!item.empty())
                        break;
                    if (m_size < cap()) {
                        item = createItem();
                        break;
                    }
                    m_event.wait();
                }
            } catch (...) {
                undoRequest();
                throw;
            }
        }
        return handOut(item);
    }

    // A new item whatever the idle items and the cap; counted as a request
    // exactly as acquire() counts one, since its return counts one down.
    base::SharedPtr<T> create()
    {
        base::SharedPtr<T> item;
        {
            Locked locked(m_event.mutex());
            countUp();
            try {
                item = createItem();
            } catch (...) {
                undoRequest();
                throw;
            }
        }
        return handOut(item);
    }

    // Marks a handed-out item as fit to be pooled again on its return.
    void reuse(const base::SharedPtr<T>& item)
    {
        Locked locked(m_event.mutex());
        typename Active::iterator it = m_active.find(item.get());
        TAMRIX_ASSERT(it != m_active.end());
        it->second = true;
    }

    // Destroys every idle item; no item may be handed out.
    void flush()
    {
        Locked locked(m_event.mutex());
        while (!m_idle.empty()) {
            base::SharedPtr<T> item = m_idle.front();
            m_idle.pop_front();
            --m_size;
            unlockAndDestroy(item);
        }
        TAMRIX_ASSERT(m_size == 0);
    }

    // Lower limit 1, upper limit the given one (0: no limit).
    void setMaximum(std::uint64_t maximum) { setLimits(1, maximum); }

    // An upper limit of 0 means no limit; the smaller value becomes the
    // lower limit, which must be at least 1.
    void setLimits(std::uint64_t minimum, std::uint64_t maximum)
    {
        Locked locked(m_event.mutex());
        if (maximum == 0)
            maximum = UNLIMITED;
        m_limits = std::make_pair(std::min(minimum, maximum), std::max(minimum, maximum));
        TAMRIX_ASSERT(m_limits.first > 0);
    }

    std::uint64_t maximum() const
    {
        Locked locked(m_event.mutex());
        return m_limits.second;
    }

    // Items in existence: idle, handed out or being made.
    std::uint64_t size() const
    {
        Locked locked(m_event.mutex());
        return m_size;
    }

    // Requests not yet returned: items handed out and callers still waiting.
    std::uint64_t requests() const
    {
        Locked locked(m_event.mutex());
        return m_usage.value();
    }

private:
    struct ItemOrder {
        typedef void is_transparent;
        bool operator()(const base::SharedPtr<T>& a, const base::SharedPtr<T>& b) const
        {
            return std::less<T*>()(a.get(), b.get());
        }
        bool operator()(const base::SharedPtr<T>& a, T* b) const { return std::less<T*>()(a.get(), b); }
        bool operator()(T* a, const base::SharedPtr<T>& b) const { return std::less<T*>()(a, b.get()); }
    };

    typedef std::map<base::SharedPtr<T>, bool, ItemOrder> Active;


    std::uint64_t cap() const
    {
        const double average = m_usage.average();
        std::uint64_t n = 0;
        if (average >= 18446744073709551615.0)
            n = ~std::uint64_t(0);
        else if (average > 0.0)
            n = static_cast<std::uint64_t>(average);
        return std::min(std::max(n, m_limits.first), m_limits.second);
    }

    void countUp()
    {
        m_usage.update();
        m_usage.increment();
    }

    // A request that failed: counted down again, and the wake-up it may
    // have taken is passed on. A failing signal must not hide the failure
    // that is being reported.
    void undoRequest()
    {
        m_usage.update();
        m_usage.decrement();
        try {
            m_event.signal();
        } catch (...) {
        }
    }

    base::SharedPtr<T> handOut(const base::SharedPtr<T>& item)
    {
        // If the policy cannot be allocated, it is run at once: the item
        // goes back and the failure propagates.
        T* object = item.get();
        return base::SharedPtr<T>(object, base::make_counter_from_dtor(base::make_destructor(object, Release{this})));
    }

    // Lock held. Empty when no idle item passes its check.
    base::SharedPtr<T> reuseItem()
    {
        while (!m_idle.empty()) {
            base::SharedPtr<T> item = m_idle.front();
            m_idle.pop_front();
            bool usable = false;
            try {
                usable = unlockAndCheck(item);
            } catch (...) {
                --m_size;
                throw;
            }
            if (!usable) {
                --m_size;
                continue;
            }
            TAMRIX_EXPECT(m_active.insert(std::make_pair(item, false)).second);
            return item;
        }
        return base::SharedPtr<T>();
    }

    // Lock held; the slot is counted before the lock is given up.
    base::SharedPtr<T> createItem()
    {
        ++m_size;
        base::SharedPtr<T> item;
        m_event.mutex().unlock();
        try {
            item = m_factory.create();
        } catch (...) {
            m_event.mutex().lock();
            --m_size;
            throw;
        }
        m_event.mutex().lock();
        TAMRIX_EXPECT(m_active.insert(std::make_pair(item, false)).second);
        return item;
    }

    // Lock held. An item that fails its check, or whose check throws, is
    // destroyed before the lock is taken again.
    bool unlockAndCheck(base::SharedPtr<T>& item)
    {
        m_event.mutex().unlock();
        bool usable = false;
        try {
            usable = m_factory.check(*item);
        } catch (...) {
            drop(item);
            m_event.mutex().lock();
            throw;
        }
        if (!usable)
            drop(item);
        m_event.mutex().lock();
        return usable;
    }

    // Lock held.
    void unlockAndDestroy(base::SharedPtr<T>& item)
    {
        m_event.mutex().unlock();
        drop(item);
        m_event.mutex().lock();
    }

    // Lets go of the pool's reference; a failure of the item's destroy
    // policy is dropped as by any last owner.
    static void drop(base::SharedPtr<T>& item)
    {
        base::SharedPtr<T> doomed;
        doomed.swap(item);
    }

    void release(T* object)
    {
        Locked locked(m_event.mutex());
        m_usage.update();
        m_usage.decrement();
        typename Active::iterator it = m_active.find(object);
        TAMRIX_ASSERT(it != m_active.end());
        base::SharedPtr<T> item = it->first;
        const bool reusable = it->second;
        m_active.erase(it);
        if (reusable && cap() >= m_size) {
            m_idle.push_back(item);
        } else {
            --m_size;
            unlockAndDestroy(item);
        }
        if (!m_idle.empty() || m_size < cap())
            m_event.signal();
    }

    SharedPoolFactory<T>& m_factory;
    SharedPoolEvent& m_event;
    std::pair<std::uint64_t, std::uint64_t> m_limits;
    Active m_active;
    std::deque<base::SharedPtr<T>> m_idle;
    std::uint64_t m_size = 0;
    base::FloatingAverage<std::uint64_t, double> m_usage;
};

} // namespace thread
} // namespace tamrix
