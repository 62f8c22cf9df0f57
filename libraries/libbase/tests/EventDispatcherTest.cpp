/*
 * Tests EventDispatcher. Listeners are shared pointers added with an optional priority, and
 * dispatch builds one Event from its arguments and passes it to each listener in order. Recorder
 * writes its name into the event's log to show that order, and Event::built counts how many events
 * were constructed. Duplicate registration and an exception thrown by a listener are checked as
 * well.
 */
#include "libbase/EventDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace tamrix;
using base::SharedPtr;

namespace {

struct Event {
    // Counts constructions across all Events; a test resets it before dispatching.
    static int built;
    explicit Event(std::vector<std::string>& log) : log(log) { ++built; }
    std::vector<std::string>& log;
};
int Event::built = 0;

struct Listener {
    virtual ~Listener() = default;
    virtual int processEvent(Event& event) = 0;
};

struct Recorder : Listener {
    explicit Recorder(std::string name, bool fails = false) : name(std::move(name)), fails(fails) {}
    int processEvent(Event& event) override
    {
        event.log.push_back(name);
        if (fails)
            throw std::runtime_error(name + " failed");
        return 7;
    }
    std::string name;
    bool fails;
};

using Dispatcher = base::EventDispatcher<Listener>;

// Checked at compile time, so a handler for debug::Exception also catches dispatcher failures.
static_assert(std::is_base_of<base::EventDispatcherException, base::ListenerAlreadyRegistered>::value &&
                  std::is_base_of<debug::Exception, base::EventDispatcherException>::value,
              "dispatcher failures are debug::Exceptions");

SharedPtr<Listener> recorder(const std::string& name, bool fails = false)
{
    return SharedPtr<Listener>(new Recorder(name, fails));
}

} // namespace

// Lower priorities run first, and equal priorities keep insertion order. The listener added
// without a priority runs after the priority-1 listeners and before priority 2. Here dispatch
// returns 0 although each listener returned 7, and it builds exactly one Event for six listeners.
TEST(EventDispatcherTest, KeepsPriorityThenInsertionOrder)
{
    Dispatcher dispatcher;
    EXPECT_TRUE(dispatcher.empty());
    dispatcher.add(recorder("p2"), 2);
    dispatcher.add(recorder("p1-first"), 1);
    dispatcher.add(recorder("p1-second"), 1);
    dispatcher.add(recorder("default"));
    dispatcher.add(recorder("p0"), 0);
    dispatcher.add(recorder("p5"), 5);

    std::vector<std::string> log;
    Event::built = 0;
    EXPECT_EQ(dispatcher.dispatch(log), 0);
    EXPECT_EQ(Event::built, 1);
    EXPECT_EQ(log, std::vector<std::string>({"p0", "p1-first", "p1-second", "default", "p2", "p5"}));
}

// Duplicates are refused by object identity: a second SharedPtr to the same Recorder throws. A new
// Recorder with the same name is accepted, and both run.
TEST(EventDispatcherTest, RefusesTheSameListenerTwice)
{
    Dispatcher dispatcher;
    SharedPtr<Listener> listener = recorder("once");
    dispatcher.add(listener, 3);
    SharedPtr<Listener> sameObject = listener;
    try {
        dispatcher.add(sameObject, 1);
        FAIL() << "no exception";
    } catch (const base::ListenerAlreadyRegistered& e) {
        EXPECT_EQ(e.message(), "event listener is already registered");
    }
    // An equal but distinct object is another listener.
    dispatcher.add(recorder("once"));

    std::vector<std::string> log;
    dispatcher.dispatch(log);
    EXPECT_EQ(log, std::vector<std::string>({"once", "once"}));
}

// The listener's exception leaves dispatch unchanged, and listeners after it are not called.
TEST(EventDispatcherTest, AFailingListenerEndsTheDispatch)
{
    Dispatcher dispatcher;
    dispatcher.add(recorder("first"));
    dispatcher.add(recorder("broken", true));
    dispatcher.add(recorder("never"));

    std::vector<std::string> log;
    EXPECT_THROW(dispatcher.dispatch(log), std::runtime_error);
    EXPECT_EQ(log, std::vector<std::string>({"first", "broken"}));
}
