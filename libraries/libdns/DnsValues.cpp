#include "libdns/DnsValues.h"

namespace tamrix {
namespace dns {

bool operator<(const A& a, const A& b) { return a.address < b.address; }
bool operator<(const AAAA& a, const AAAA& b) { return a.address < b.address; }

bool operator<(const Mx& a, const Mx& b)
{
    if (a.preference != b.preference)
        return a.preference < b.preference;
    return a.exchange < b.exchange;
}

bool operator<(const Txt& a, const Txt& b) { return a.strings < b.strings; }
bool operator<(const Cname& a, const Cname& b) { return a.name < b.name; }
bool operator<(const Ptr& a, const Ptr& b) { return a.name < b.name; }
bool operator<(const Ns& a, const Ns& b) { return a.name < b.name; }

bool operator==(const A& a, const A& b) { return a.address == b.address; }
bool operator==(const AAAA& a, const AAAA& b) { return a.address == b.address; }
bool operator==(const Mx& a, const Mx& b)
{
    return a.preference == b.preference && a.exchange == b.exchange;
}
bool operator==(const Txt& a, const Txt& b) { return a.strings == b.strings; }
bool operator==(const Cname& a, const Cname& b) { return a.name == b.name; }
bool operator==(const Ptr& a, const Ptr& b) { return a.name == b.name; }
bool operator==(const Ns& a, const Ns& b) { return a.name == b.name; }

} // namespace dns
} // namespace tamrix
