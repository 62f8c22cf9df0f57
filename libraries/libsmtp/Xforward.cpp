/*
 * Equality, string forms and set operations of the XFORWARD attributes, which are the XCLIENT ones
 * plus SOURCE. Each operation works attribute by attribute through the impl helpers. Unlike
 * Xclient::update, update here merges every attribute, PROTO included, through impl::merge.
 */
#include "libsmtp/Xforward.h"

namespace tamrix {
namespace smtp {

std::string toString(XforwardSource source)
{
    // Any value other than XFORWARD_REMOTE prints as "LOCAL".
    return source == XFORWARD_REMOTE ? "REMOTE" : "LOCAL";
}

bool Xforward::empty() const
{
    // Empty only when all six attributes are in XPARAMETER_NONE.
    return getParameterFlags(XPARAMETER_NONE) == (NAME | ADDR | PORT | PROTO | HELO | SOURCE);
}

int Xforward::getParameterFlags(XparameterState state) const
{
    // For example, only addr and source in the state gives 2 | 32 = 34.
    return impl::flagIf(name, state, NAME) | impl::flagIf(addr, state, ADDR) |
           impl::flagIf(port, state, PORT) | impl::flagIf(proto, state, PROTO) |
           impl::flagIf(helo, state, HELO) | impl::flagIf(source, state, SOURCE);
}

void Xforward::swap(Xforward& other)
{
    name.swap(other.name);
    addr.swap(other.addr);
    port.swap(other.port);
    proto.swap(other.proto);
    helo.swap(other.helo);
    source.swap(other.source);
}

void Xforward::clear()
{
    // Resets the set by swapping it with a default-constructed one.
    Xforward fresh;
    swap(fresh);
}

Xforward Xforward::difference(const Xforward& other) const
{
    Xforward result(*this);
    impl::differ(result.name, other.name);
    impl::differ(result.addr, other.addr);
    impl::differ(result.port, other.port);
    impl::differ(result.proto, other.proto);
    impl::differ(result.helo, other.helo);
    impl::differ(result.source, other.source);
    return result;
}

void Xforward::update(const Xforward& newer)
{
    impl::merge(name, newer.name);
    impl::merge(addr, newer.addr);
    impl::merge(port, newer.port);
    // PROTO merges like the other attributes here, without the special rule that Xclient::update
    // applies.
    impl::merge(proto, newer.proto);
    impl::merge(helo, newer.helo);
    impl::merge(source, newer.source);
}

bool operator==(const Xforward& a, const Xforward& b)
{
    return a.name == b.name && a.addr == b.addr && a.port == b.port && a.proto == b.proto &&
           a.helo == b.helo && a.source == b.source;
}

bool operator!=(const Xforward& a, const Xforward& b)
{
    return !(a == b);
}

int parseXforwardParameters(const std::string& text)
{
    static const char* const names[] = {"NAME", "ADDR", "PORT", "PROTO", "HELO", "SOURCE"};
    static const int flags[] = {Xforward::NAME,  Xforward::ADDR, Xforward::PORT,
                                Xforward::PROTO, Xforward::HELO, Xforward::SOURCE};
    // The count 6 is the length of both tables, which must stay in step entry by entry.
    return impl::parseParameterNames(text, names, flags, 6);
}

} // namespace smtp
} // namespace tamrix
