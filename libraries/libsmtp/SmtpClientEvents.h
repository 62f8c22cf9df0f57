// The events of an SMTP client connection and the lists of listeners they
// go to. Each event type has its own listener type (EventListener<E>, whose
// process() a subscriber implements) and its own list in the client's
// EventDispatcher; a list calls its listeners synchronously on the client's
// thread or fiber in the order they were added. Most events carry nothing:
// a listener that needs details reads the client while the event is being
// dispatched. Adding one listener object twice to one list throws
// base::ListenerAlreadyRegistered; an exception of a listener ends the
// dispatch and reaches the caller of the client operation.
#pragma once

#include "libbase/EventDispatcher.h"
#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libnet/EmailAddress.h"

#include <functional>
#include <string>
#include <utility>

namespace tamrix {
namespace smtp {

// The protocol state changed.
struct StateEvent {};

// A step succeeded: "EHLO", "HELO", "MAIL FROM", "RCPT TO", "DATA", "RSET",
// "QUIT", "AUTH", "STARTTLS", "XCLIENT", "XFORWARD".
struct CommandEvent {
    explicit CommandEvent(const std::string& name) : command(name) {}
    std::string command;
};

// A step was refused; raised before SmtpCommandFailed is thrown.
struct ErrorEvent {
    explicit ErrorEvent(const std::string& name) : command(name) {}
    std::string command;
};

// The connection is set up (raised by the client factory).
struct ConnectEvent {};
// The connection is being closed (raised by the client factory).
struct DisconnectEvent {};
struct HeloEvent {};
struct TlsEvent {};
struct AuthEvent {};
struct MailfromEvent {};

// A recipient was accepted.
struct RcpttoEvent {
    explicit RcpttoEvent(const net::EmailAddress& address) : recipient(address) {}
    net::EmailAddress recipient;
};

// The message was accepted; the envelope still holds its size and time.
struct MessageEvent {};

template <class E>
class EventListener : public base::Virtual {
public:
    typedef E event_type;

    // Calls process(); the result is always 0.
    virtual int processEvent(E& event)
    {
        process(event);
        return 0;
    }
    virtual void process(const E& event) = 0;
};

template <class E>
using EventDispatcherBase =
    base::EventDispatcher<EventListener<E>, base::DefaultEventPriorities, std::less<int>>;

// One list per event type, in this order.
class EventDispatcher : public EventDispatcherBase<StateEvent>,
                        public EventDispatcherBase<CommandEvent>,
                        public EventDispatcherBase<ErrorEvent>,
                        public EventDispatcherBase<ConnectEvent>,
                        public EventDispatcherBase<DisconnectEvent>,
                        public EventDispatcherBase<HeloEvent>,
                        public EventDispatcherBase<TlsEvent>,
                        public EventDispatcherBase<AuthEvent>,
                        public EventDispatcherBase<MailfromEvent>,
                        public EventDispatcherBase<RcpttoEvent>,
                        public EventDispatcherBase<MessageEvent> {
public:
    // The list of one event type.
    template <class E>
    EventDispatcherBase<E>& get()
    {
        return *this;
    }

    // Adds the listener to the list of its event type.
    template <class E>
    void add(const base::SharedPtr<EventListener<E>>& listener)
    {
        get<E>().add(listener);
    }

    // Builds one event from the arguments and hands it to every listener
    // of its list.
    template <class E, class... Arguments>
    void raise(Arguments&&... arguments)
    {
        get<E>().dispatch(std::forward<Arguments>(arguments)...);
    }
};

} // namespace smtp
} // namespace tamrix
