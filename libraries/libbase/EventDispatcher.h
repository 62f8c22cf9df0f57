// An ordered list of event listeners. Given shared listeners with a handler
// processEvent(Event&) and a priority each; dispatch() builds one Event from
// its arguments and hands it to every listener, lowest priority number first
// and, within one priority, in the order the listeners were added. A listener
// that throws ends the dispatch and the exception reaches the caller; adding
// a listener object twice throws ListenerAlreadyRegistered and leaves the
// list unchanged. The listeners' results are not combined: dispatch returns
// the default result.
#pragma once

#include "libbase/ListenerAlreadyRegistered.h"
#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"

#include <functional>
#include <list>
#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

struct DefaultEventPriorities {
    using priority_type = int;
    static constexpr priority_type DEFAULT_PRIORITY = 1;
};

namespace impl {

template <class M>
struct EventHandler;
template <class R, class C, class E>
struct EventHandler<R (C::*)(E&)> {
    using result_type = R;
    using event_type = std::remove_cv_t<E>;
};

} // namespace impl

template <class Listener, class Priorities = DefaultEventPriorities,
          class Compare = std::less<typename impl::EventHandler<decltype(&Listener::processEvent)>::result_type>>
class EventDispatcher {
public:
    using listener_type = Listener;
    using result_type = typename impl::EventHandler<decltype(&Listener::processEvent)>::result_type;
    using event_type = typename impl::EventHandler<decltype(&Listener::processEvent)>::event_type;
    using priority_type = typename Priorities::priority_type;
    using compare_type = Compare;

    void add(const SharedPtr<Listener>& listener, priority_type priority = Priorities::DEFAULT_PRIORITY)
    {
        TAMRIX_ASSERT(!listener.empty());
        typename std::list<Entry>::iterator position = m_entries.end();
        for (typename std::list<Entry>::iterator i = m_entries.begin(); i != m_entries.end(); ++i) {
            if (i->listener.get() == listener.get())
                throw ListenerAlreadyRegistered(__FILE__, __LINE__);
            if (position == m_entries.end() && i->priority > priority)
                position = i;
        }
        m_entries.insert(position, Entry{listener, priority});
    }

    template <class... Arguments>
    result_type dispatch(Arguments&&... arguments)
    {
        event_type event(std::forward<Arguments>(arguments)...);
        for (Entry& entry : m_entries)
            entry.listener->processEvent(event);
        return result_type();
    }

    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        SharedPtr<Listener> listener;
        priority_type priority;
    };

    std::list<Entry> m_entries;
};

} // namespace base
} // namespace tamrix
