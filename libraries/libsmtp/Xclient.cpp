/*
 * Equality and string forms of the NAME value, and the Xclient set operations. Each operation
 * works attribute by attribute through the impl helpers. parseXclientParameters maps the announced
 * attribute names to the Flag bits.
 */
#include "libsmtp/Xclient.h"

namespace tamrix {
namespace smtp {

// Two nothings are equal; the names are compared only when both are set.
bool operator==(const XclientHostName& a, const XclientHostName& b)
{
    if (a.isSet() != b.isSet())
        return false;
    return !a.isSet() || a.value() == b.value();
}

bool operator!=(const XclientHostName& a, const XclientHostName& b)
{
    return !(a == b);
}

std::string toString(const XclientHostName& name)
{
    return name.isSet() ? name.value() : "[TEMPUNAVAIL]";
}

std::string toString(XclientProtocol protocol)
{
    return protocol == XCLIENT_ESMTP ? "ESMTP" : "SMTP";
}

bool Xclient::empty() const
{
    // Empty only when all five attributes are in XPARAMETER_NONE. One attribute that is given or
    // unavailable makes the set non-empty.
    return getParameterFlags(XPARAMETER_NONE) == (NAME | ADDR | PORT | PROTO | HELO);
}

int Xclient::getParameterFlags(XparameterState state) const
{
    // Each attribute adds its bit when its state matches. For example, only name and port in the
    // state gives 1 | 4 = 5.
    return impl::flagIf(name, state, NAME) | impl::flagIf(addr, state, ADDR) |
           impl::flagIf(port, state, PORT) | impl::flagIf(proto, state, PROTO) |
           impl::flagIf(helo, state, HELO);
}

void Xclient::swap(Xclient& other)
{
    name.swap(other.name);
    addr.swap(other.addr);
    port.swap(other.port);
    proto.swap(other.proto);
    helo.swap(other.helo);
}

void Xclient::clear()
{
    Xclient fresh;
    swap(fresh);
}

Xclient Xclient::difference(const Xclient& other) const
{
    // Starts from a copy of this set, and each differ call drops what matches the other set.
    Xclient result(*this);
    impl::differ(result.name, other.name);
    impl::differ(result.addr, other.addr);
    impl::differ(result.port, other.port);
    impl::differ(result.proto, other.proto);
    impl::differ(result.helo, other.helo);
    return result;
}

void Xclient::update(const Xclient& newer)
{
    impl::merge(name, newer.name);
    impl::merge(addr, newer.addr);
    impl::merge(port, newer.port);
    // A protocol once told stays until a newer one is told.
    if (proto.state() == XPARAMETER_NONE || newer.proto.state() == XPARAMETER_AVAILABLE)
        proto = newer.proto;
    impl::merge(helo, newer.helo);
}

bool operator==(const Xclient& a, const Xclient& b)
{
    return a.name == b.name && a.addr == b.addr && a.port == b.port && a.proto == b.proto &&
           a.helo == b.helo;
}

bool operator!=(const Xclient& a, const Xclient& b)
{
    return !(a == b);
}

int parseXclientParameters(const std::string& text)
{
    static const char* const names[] = {"NAME", "ADDR", "PORT", "PROTO", "HELO"};
    static const int flags[] = {Xclient::NAME, Xclient::ADDR, Xclient::PORT, Xclient::PROTO,
                                Xclient::HELO};
    // The count 5 is the length of both tables, which must stay in step entry by entry.
    return impl::parseParameterNames(text, names, flags, 5);
}

} // namespace smtp
} // namespace tamrix
