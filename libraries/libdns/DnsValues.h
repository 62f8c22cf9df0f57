// The DNS record values the resolver decodes, caches and hands out: A and
// AAAA addresses, MX, TXT, CNAME, PTR, NS and SOA data, with the type and
// class numbers of the wire format. Each value but Soa is ordered (so the
// caches keep them in sets): addresses as net::IpAddress orders them, MX by
// preference then exchange, TXT lexicographically over its strings, names
// bytewise; letter case always counts. Plain values; nothing here fails.
#pragma once

#include "libnet/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

const std::uint16_t T_A = 1;
const std::uint16_t T_NS = 2;
const std::uint16_t T_CNAME = 5;
const std::uint16_t T_SOA = 6;
const std::uint16_t T_PTR = 12;
const std::uint16_t T_MX = 15;
const std::uint16_t T_TXT = 16;
const std::uint16_t T_AAAA = 28;

// The Internet class, the only one cached.
const std::uint16_t C_IN = 1;

struct A {
    net::IpAddress address;
};

struct AAAA {
    net::IpAddress address;
};

struct Mx {
    std::uint16_t preference = 0;
    std::string exchange;
};

// One string per character-string of the record, any byte allowed.
struct Txt {
    std::vector<std::string> strings;
};

struct Cname {
    std::string name;
};

struct Ptr {
    std::string name;
};

struct Ns {
    std::string name;
};

struct Soa {
    std::string mname;
    std::string rname;
    std::uint32_t serial = 0;
    std::uint32_t refresh = 0;
    std::uint32_t retry = 0;
    std::uint32_t expire = 0;
    std::uint32_t minimum = 0;
};

bool operator<(const A& a, const A& b);
bool operator<(const AAAA& a, const AAAA& b);
bool operator<(const Mx& a, const Mx& b);
bool operator<(const Txt& a, const Txt& b);
bool operator<(const Cname& a, const Cname& b);
bool operator<(const Ptr& a, const Ptr& b);
bool operator<(const Ns& a, const Ns& b);

// The memory a value holds, its own size included, for the byte bound of
// the answer caches.
std::size_t heldBytes(const A& value);
std::size_t heldBytes(const AAAA& value);
std::size_t heldBytes(const Mx& value);
std::size_t heldBytes(const Txt& value);
std::size_t heldBytes(const Cname& value);
std::size_t heldBytes(const Ptr& value);
std::size_t heldBytes(const Ns& value);

bool operator==(const A& a, const A& b);
bool operator==(const AAAA& a, const AAAA& b);
bool operator==(const Mx& a, const Mx& b);
bool operator==(const Txt& a, const Txt& b);
bool operator==(const Cname& a, const Cname& b);
bool operator==(const Ptr& a, const Ptr& b);
bool operator==(const Ns& a, const Ns& b);

// The wire type of each value type: RecordType<Mx>::VALUE is T_MX.
template <class T>
struct RecordType;

template <>
struct RecordType<A> {
    static const std::uint16_t VALUE = T_A;
};
template <>
struct RecordType<AAAA> {
    static const std::uint16_t VALUE = T_AAAA;
};
template <>
struct RecordType<Mx> {
    static const std::uint16_t VALUE = T_MX;
};
template <>
struct RecordType<Txt> {
    static const std::uint16_t VALUE = T_TXT;
};
template <>
struct RecordType<Cname> {
    static const std::uint16_t VALUE = T_CNAME;
};
template <>
struct RecordType<Ptr> {
    static const std::uint16_t VALUE = T_PTR;
};
template <>
struct RecordType<Ns> {
    static const std::uint16_t VALUE = T_NS;
};
template <>
struct RecordType<Soa> {
    static const std::uint16_t VALUE = T_SOA;
};

} // namespace dns
} // namespace tamrix
