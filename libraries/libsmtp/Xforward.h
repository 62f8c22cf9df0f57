// The XFORWARD attribute set (NAME, ADDR, PORT, PROTO, HELO, SOURCE): what
// an upstream system tells the server about the origin of the next mail,
// cleared after every transaction. The same set operations as Xclient; every
// attribute follows the general update rule. Nothing fails here but value()
// of an attribute that is not available.
#pragma once

#include "libnet/IpAddress.h"
#include "libsmtp/Xparameter.h"

#include <string>

namespace tamrix {
namespace smtp {

enum XforwardSource { XFORWARD_LOCAL = 0, XFORWARD_REMOTE = 1 };

// "LOCAL" or "REMOTE".
std::string toString(XforwardSource source);

class Xforward {
public:
    // The bits of getParameterFlags() and parseXforwardParameters().
    enum Flag { NAME = 1, ADDR = 2, PORT = 4, PROTO = 8, HELO = 16, SOURCE = 32 };

    bool empty() const;
    int getParameterFlags(XparameterState state) const;

    void swap(Xforward& other);
    void clear();

    Xforward difference(const Xforward& other) const;
    void update(const Xforward& newer);

    Xparameter<std::string> name;
    Xparameter<net::IpAddress> addr;
    Xparameter<unsigned short> port;
    Xparameter<std::string> proto;
    Xparameter<std::string> helo;
    Xparameter<XforwardSource> source;
};

bool operator==(const Xforward& a, const Xforward& b);
bool operator!=(const Xforward& a, const Xforward& b);

inline void swap(Xforward& a, Xforward& b)
{
    a.swap(b);
}

int parseXforwardParameters(const std::string& text);

} // namespace smtp
} // namespace tamrix
