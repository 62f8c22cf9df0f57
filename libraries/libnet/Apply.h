// Decoration of sockets, listeners and whole factories. Applied to one
// object, a decorator returns its replacement; applied to a factory, apply
// returns a new factory whose sockets (or listeners, and the sockets those
// accept) are decorated as they are made, so that code holding only a
// factory needs no knowledge of decoration. Applying several decorators one
// after the other nests them: the first applied is the innermost. Objects
// made before the decoration stay undecorated. Nothing is changed in the
// arguments; failures of the inner objects and of the decorators reach the
// caller unchanged.
#pragma once

#include "libbase/SharedPtr.h"

namespace tamrix {
namespace net {

class Listener;
class ListenerDecorator;
class ListenerFactory;
class Socket;
class SocketDecorator;
class SocketFactory;

base::SharedPtr<Listener> apply(base::SharedPtr<ListenerDecorator> decorator, base::SharedPtr<Listener> listener);
base::SharedPtr<Socket> apply(base::SharedPtr<SocketDecorator> decorator, base::SharedPtr<Socket> socket);
// A listener whose accepted sockets are decorated.
base::SharedPtr<Listener> apply(base::SharedPtr<SocketDecorator> decorator, base::SharedPtr<Listener> listener);
// A factory whose listeners (new and cloned) are decorated.
base::SharedPtr<ListenerFactory> apply(base::SharedPtr<ListenerDecorator> decorator,
                                       base::SharedPtr<ListenerFactory> factory);
// A factory whose listeners decorate the sockets they accept.
base::SharedPtr<ListenerFactory> apply(base::SharedPtr<SocketDecorator> decorator,
                                       base::SharedPtr<ListenerFactory> factory);
// The same over a factory the caller keeps alive.
base::SharedPtr<ListenerFactory> apply(base::SharedPtr<SocketDecorator> decorator, ListenerFactory& factory);
// A factory whose sockets (opened, cloned, paired, and accepted by the
// listeners of its listener factory) are decorated.
base::SharedPtr<SocketFactory> apply(base::SharedPtr<SocketDecorator> decorator,
                                     base::SharedPtr<SocketFactory> factory);
// The same over a factory the caller keeps alive.
base::SharedPtr<SocketFactory> apply(base::SharedPtr<SocketDecorator> decorator, SocketFactory& factory);

} // namespace net
} // namespace tamrix
