// The XCLIENT attribute set (NAME, ADDR, PORT, PROTO, HELO): what a trusted
// upstream system tells the server about the client it acts for, in force
// for the rest of the connection. Set operations for the client side
// (difference, update), flags of the attributes in a state, and the reader
// of the attribute list a server announces. Nothing fails here but value()
// of an attribute that is not available.
#pragma once

#include "libbase/Maybe.h"
#include "libnet/IpAddress.h"
#include "libsmtp/Xparameter.h"

#include <string>

namespace tamrix {
namespace smtp {

// The NAME value: a host name, or nothing when the upstream's name lookup
// failed for the time being ("[TEMPUNAVAIL]").
class XclientHostName : public base::Maybe<std::string> {
public:
    XclientHostName() = default;
    XclientHostName(base::nothing_type) {}
    XclientHostName(const std::string& name) : base::Maybe<std::string>(name) {}
    XclientHostName(const char* name) : base::Maybe<std::string>(std::string(name)) {}
};

// Both nothing, or both names with the same bytes.
bool operator==(const XclientHostName& a, const XclientHostName& b);
bool operator!=(const XclientHostName& a, const XclientHostName& b);
// The name, or "[TEMPUNAVAIL]" for nothing.
std::string toString(const XclientHostName& name);

enum XclientProtocol { XCLIENT_SMTP = 0, XCLIENT_ESMTP = 1 };

// "SMTP" or "ESMTP".
std::string toString(XclientProtocol protocol);

class Xclient {
public:
    // The bits of getParameterFlags() and parseXclientParameters().
    enum Flag { NAME = 1, ADDR = 2, PORT = 4, PROTO = 8, HELO = 16 };

    // True when no attribute is given.
    bool empty() const;
    // The bits of the attributes in the state.
    int getParameterFlags(XparameterState state) const;

    void swap(Xclient& other);
    void clear();

    // A copy in which every attribute equal to the other's is left out.
    Xclient difference(const Xclient& other) const;
    // Merges a newer set: its given attributes replace these, and an
    // attribute given here but not there becomes unavailable, except PROTO,
    // which changes only to a newer available value.
    void update(const Xclient& newer);

    Xparameter<XclientHostName> name;
    Xparameter<net::IpAddress> addr;
    Xparameter<unsigned short> port;
    Xparameter<XclientProtocol> proto;
    Xparameter<std::string> helo;
};

bool operator==(const Xclient& a, const Xclient& b);
bool operator!=(const Xclient& a, const Xclient& b);

inline void swap(Xclient& a, Xclient& b)
{
    a.swap(b);
}

// The flags of the attribute names (any case) in a blank-separated list;
// other words are ignored.
int parseXclientParameters(const std::string& text);

} // namespace smtp
} // namespace tamrix
