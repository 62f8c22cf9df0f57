// The typed writers and readers of the tagged serialisation, and the records
// built from them. Serializer<T> writes one value with its id byte (or
// without it, when the enclosing layout fixes the type), Deserializer<T>
// clears its target and reads one value under a byte limit; both return the
// count of bytes. Supported: bool, the fixed-width integers, double,
// base::Timestamp, base::Timediff, std::string, net::IpAddress,
// net::Netmask, net::SocketAddress, net::EmailAddress, net::DomainName,
// lists (std::vector), maps (std::map) and structures.
//
// Every other type T is a structure: a record with numbered members that
// specialises, in this namespace,
//   serializeStruct<T>(value, out)          writes the members (serializeMember
//                                           for each, in the record's order);
//   deserializeMember<T>(value, n, in, lim) reads member n, skipMember for a
//                                           number the record has no field for;
//   clearStruct<T>(value)                   when its cleared value (every member
//                                           as if absent) is not T().
// On the wire a structure is 0xCC, the size of its members, then each member
// as its number (0x00-0x7F) and its value with its own id; a member at its
// cleared value is left out, a structure-valued one is always written.
//
// A list is 0xCA, the size of the element bodies, one element id (when the
// size is not 0; not compared on reading) and the element bodies; a map is
// 0xCB, the size, a key id and a value id, and key and value bodies in key
// order (the first of a repeated key is kept). A reader keeps at most
// MAX_CONTAINER_ELEMENTS elements (SizeLimitExceeded "list" or "map").
//
// Failures are those of the coders (Coders.h, Ids.h), plus SizeLimitExceeded
// "user-defined type", "list" and "map" for a size that runs past the limit,
// SerializeError "List size mismatch." and "Map size mismatch." for contents
// that overrun their size, UnexpectedId "integer" for an integer of another
// kind, and the parsing failures of net::EmailAddress and net::DomainName.
// An error or fatal marker where a value (other than an integer) is expected
// raises ErrorResponse or FatalResponse. A failed read leaves what was read.
#pragma once

#include "libbase/Timediff.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libnet/SocketAddress.h"
#include "libserialize/SerializeError.h"
#include "libserialize/SizeLimitExceeded.h"
#include "libserialize/UnexpectedId.h"
#include "libserialize/proto/Buffered.h"
#include "libserialize/proto/Coders.h"
#include "libserialize/proto/Ids.h"
#include "libserialize/proto/Skip.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamrix {
namespace serialize {
namespace proto {

// The most elements a list or map reader keeps: within the largest packet,
// one-byte elements would otherwise decode to many times their size.
constexpr std::uint64_t MAX_CONTAINER_ELEMENTS = 100000;

template <class S>
std::uint64_t serializeStruct(const S& value, io::OutputStream& out);

template <class S>
std::uint64_t deserializeMember(S& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

template <class S>
void clearStruct(S& value)
{
    value = S();
}

// Passes over one member value of any kind.
std::uint64_t skipMember(io::InputStream& in, std::uint64_t limit);

// Per type: its id, its cleared value, whether a member of it is left out,
// and its writer and reader. The primary template is the structure.
template <class T>
struct ValueTraits {
    static constexpr std::uint8_t ID = ID_STRUCT;

    static void clear(T& value) { clearStruct(value); }
    // A structure-valued member is always written.
    static bool isCleared(const T&) { return false; }

    static std::uint64_t write(const T& value, io::OutputStream& out, bool withoutId)
    {
        impl::Buffered members;
        const std::uint64_t written = serializeStruct(value, members.output());
        const std::uint64_t size = members.finish();
        TAMRIX_ASSERT(size == written);
        std::uint64_t n = withoutId ? 0 : impl::encodeId(ID, out);
        n += impl::encodeSize(size, out);
        return n + members.copyTo(out);
    }

    static std::uint64_t read(T& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
    {
        clear(value);
        std::uint64_t read = withoutId ? 0 : impl::verifyId(ID, in, limit);
        std::uint64_t size = 0;
        read += impl::decodeSize(size, in, limit - read);
        if (size > limit - read)
            throw SizeLimitExceeded("user-defined type", __FILE__, __LINE__);
        const std::uint64_t end = read + size;
        while (read < end) {
            std::uint8_t number = 0;
            read += impl::verifyId(number, ID_MEMBER, in, end - read);
            read += deserializeMember(value, number, in, end - read);
        }
        return end;
    }
};

template <class T>
struct Serializer {
    std::uint64_t operator()(const T& value, io::OutputStream& out, bool withoutId = false) const
    {
        return ValueTraits<T>::write(value, out, withoutId);
    }
};

template <class T>
struct Deserializer {
    std::uint64_t operator()(T& target, io::InputStream& in, std::uint64_t limit, bool withoutId = false) const
    {
        return ValueTraits<T>::read(target, in, limit, withoutId);
    }
};

template <class T>
void clear(T& target)
{
    ValueTraits<T>::clear(target);
}

namespace impl {

// The writer and reader shared by the kinds with one body under several ids:
// std::string (strings 0xC1, e-mail addresses 0xC8, domain names 0xC9) and
// double (0xCF, timestamps 0xCE, time differences 0xCD).
template <class T>
std::uint64_t serialize(const T& value, io::OutputStream& out, std::uint8_t id, bool withoutId);
template <class T>
std::uint64_t deserialize(T& target, io::InputStream& in, std::uint64_t limit, std::uint8_t id, bool withoutId);

template <>
std::uint64_t serialize<std::string>(const std::string& value, io::OutputStream& out, std::uint8_t id,
                                     bool withoutId);
template <>
std::uint64_t deserialize<std::string>(std::string& target, io::InputStream& in, std::uint64_t limit,
                                       std::uint8_t id, bool withoutId);
template <>
std::uint64_t serialize<double>(const double& value, io::OutputStream& out, std::uint8_t id, bool withoutId);
template <>
std::uint64_t deserialize<double>(double& target, io::InputStream& in, std::uint64_t limit, std::uint8_t id,
                                  bool withoutId);

template <class T>
std::uint64_t serializeInteger(T value, io::OutputStream& out, bool withoutId)
{
    if constexpr (std::is_signed<T>::value) {
        const std::uint64_t n = withoutId ? 0 : encodeId(ID_SIGNED, out);
        return n + encode(value, out);
    } else {
        if (!withoutId && value < 64)
            return encodeId(static_cast<std::uint8_t>(ID_SMALL_UNSIGNED | value), out);
        const std::uint64_t n = withoutId ? 0 : encodeId(ID_UNSIGNED, out);
        return n + encode(value, out);
    }
}

template <class T>
std::uint64_t deserializeInteger(T& target, io::InputStream& in, std::uint64_t limit, bool withoutId)
{
    target = 0;
    if (withoutId)
        return decode(target, in, limit);
    std::uint8_t seen = 0;
    decodeId(seen, in, limit);
    const std::uint8_t kind = defaultId(seen);
    if constexpr (std::is_signed<T>::value) {
        if (kind == ID_SIGNED)
            return 1 + decode(target, in, limit - 1);
    } else {
        if (kind == ID_SMALL_UNSIGNED) {
            target = static_cast<T>(seen & 0x3F);
            return 1;
        }
        if (kind == ID_UNSIGNED)
            return 1 + decode(target, in, limit - 1);
    }
    throw UnexpectedId("integer", kind, __FILE__, __LINE__);
}

template <class T>
struct IntegerTraits {
    static constexpr std::uint8_t ID = std::is_signed<T>::value ? ID_SIGNED : ID_UNSIGNED;

    static void clear(T& value) { value = 0; }
    static bool isCleared(const T& value) { return value == 0; }
    static std::uint64_t write(const T& value, io::OutputStream& out, bool withoutId)
    {
        return serializeInteger(value, out, withoutId);
    }
    static std::uint64_t read(T& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
    {
        return deserializeInteger(value, in, limit, withoutId);
    }
};

// The writers and readers of the plain kinds below.
std::uint64_t writePlain(bool value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(bool& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(double value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(double& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const base::Timestamp& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(base::Timestamp& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const base::Timediff& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(base::Timediff& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const std::string& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(std::string& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const net::IpAddress& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(net::IpAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const net::SocketAddress& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(net::SocketAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const net::EmailAddress& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(net::EmailAddress& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
std::uint64_t writePlain(const net::DomainName& value, io::OutputStream& out, bool withoutId);
std::uint64_t readPlain(net::DomainName& value, io::InputStream& in, std::uint64_t limit, bool withoutId);

// A value kind whose cleared value is its default.
template <class T, std::uint8_t Id>
struct PlainTraits {
    static constexpr std::uint8_t ID = Id;

    static void clear(T& value) { value = T(); }
    static bool isCleared(const T& value) { return value == T(); }
    static std::uint64_t write(const T& value, io::OutputStream& out, bool withoutId)
    {
        return writePlain(value, out, withoutId);
    }
    static std::uint64_t read(T& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
    {
        return readPlain(value, in, limit, withoutId);
    }
};

} // namespace impl

template <>
struct ValueTraits<std::uint8_t> : impl::IntegerTraits<std::uint8_t> {};
template <>
struct ValueTraits<std::uint16_t> : impl::IntegerTraits<std::uint16_t> {};
template <>
struct ValueTraits<std::uint32_t> : impl::IntegerTraits<std::uint32_t> {};
template <>
struct ValueTraits<std::uint64_t> : impl::IntegerTraits<std::uint64_t> {};
template <>
struct ValueTraits<std::int8_t> : impl::IntegerTraits<std::int8_t> {};
template <>
struct ValueTraits<std::int16_t> : impl::IntegerTraits<std::int16_t> {};
template <>
struct ValueTraits<std::int32_t> : impl::IntegerTraits<std::int32_t> {};
template <>
struct ValueTraits<std::int64_t> : impl::IntegerTraits<std::int64_t> {};

// The id is the value: written and read even without id.
template <>
struct ValueTraits<bool> : impl::PlainTraits<bool, ID_FALSE> {};
template <>
struct ValueTraits<double> : impl::PlainTraits<double, ID_DOUBLE> {};
// Seconds since the epoch.
template <>
struct ValueTraits<base::Timestamp> : impl::PlainTraits<base::Timestamp, ID_TIMESTAMP> {};
// Signed seconds.
template <>
struct ValueTraits<base::Timediff> : impl::PlainTraits<base::Timediff, ID_TIMEDIFF> {};
template <>
struct ValueTraits<std::string> : impl::PlainTraits<std::string, ID_STRING> {};
template <>
struct ValueTraits<net::IpAddress> : impl::PlainTraits<net::IpAddress, ID_IP_ADDRESS> {};
// The address body, then the port as an unsigned 16-bit body.
template <>
struct ValueTraits<net::SocketAddress> : impl::PlainTraits<net::SocketAddress, ID_SOCKET_ADDRESS> {};
// The text form as a string; read back with the parsing constructor.
template <>
struct ValueTraits<net::EmailAddress> : impl::PlainTraits<net::EmailAddress, ID_EMAIL_ADDRESS> {};
template <>
struct ValueTraits<net::DomainName> : impl::PlainTraits<net::DomainName, ID_DOMAIN_NAME> {};

template <>
struct ValueTraits<net::Netmask> {
    static constexpr std::uint8_t ID = ID_NETMASK;

    static void clear(net::Netmask& value) { value = net::Netmask(); }
    static bool isCleared(const net::Netmask& value)
    {
        return value.bits() == 0 && value.network() == net::IpAddress();
    }
    static std::uint64_t write(const net::Netmask& value, io::OutputStream& out, bool withoutId);
    static std::uint64_t read(net::Netmask& value, io::InputStream& in, std::uint64_t limit, bool withoutId);
};

template <class E, class A>
struct ValueTraits<std::vector<E, A>> {
    typedef std::vector<E, A> List;
    static constexpr std::uint8_t ID = ID_LIST;

    static void clear(List& value) { value.clear(); }
    static bool isCleared(const List& value) { return value.empty(); }

    static std::uint64_t write(const List& value, io::OutputStream& out, bool withoutId)
    {
        impl::Buffered elements;
        std::uint64_t written = 0;
        for (const E& element : value)
            written += ValueTraits<E>::write(element, elements.output(), true);
        const std::uint64_t size = elements.finish();
        TAMRIX_ASSERT(size == written);
        std::uint64_t n = withoutId ? 0 : impl::encodeId(ID, out);
        n += impl::encodeSize(size, out);
        if (size != 0)
            n += impl::encodeId(ValueTraits<E>::ID, out);
        return n + elements.copyTo(out);
    }

    static std::uint64_t read(List& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
    {
        value.clear();
        std::uint64_t read = withoutId ? 0 : impl::verifyId(ID, in, limit);
        std::uint64_t size = 0;
        read += impl::decodeSize(size, in, limit - read);
        if (size == 0)
            return read;
        std::uint8_t element = 0;
        read += impl::decodeId(element, in, limit - read);
        if (size > limit - read)
            throw SizeLimitExceeded("list", __FILE__, __LINE__);
        const std::uint64_t end = read + size;
        while (read < end) {
            if (value.size() == MAX_CONTAINER_ELEMENTS)
                throw SizeLimitExceeded("list", __FILE__, __LINE__);
            E element{};
            read += ValueTraits<E>::read(element, in, limit - read, true);
            value.push_back(std::move(element));
        }
        if (read != end)
            throw SerializeError("List size mismatch.", __FILE__, __LINE__);
        return read;
    }
};

template <class K, class V, class C, class A>
struct ValueTraits<std::map<K, V, C, A>> {
    typedef std::map<K, V, C, A> Map;
    static constexpr std::uint8_t ID = ID_MAP;

    static void clear(Map& value) { value.clear(); }
    static bool isCleared(const Map& value) { return value.empty(); }

    static std::uint64_t write(const Map& value, io::OutputStream& out, bool withoutId)
    {
        impl::Buffered entries;
        std::uint64_t written = 0;
        for (const typename Map::value_type& entry : value) {
            written += ValueTraits<K>::write(entry.first, entries.output(), true);
            written += ValueTraits<V>::write(entry.second, entries.output(), true);
        }
        const std::uint64_t size = entries.finish();
        TAMRIX_ASSERT(size == written);
        std::uint64_t n = withoutId ? 0 : impl::encodeId(ID, out);
        n += impl::encodeSize(size, out);
        if (size != 0) {
            n += impl::encodeId(ValueTraits<K>::ID, out);
            n += impl::encodeId(ValueTraits<V>::ID, out);
        }
        return n + entries.copyTo(out);
    }

    static std::uint64_t read(Map& value, io::InputStream& in, std::uint64_t limit, bool withoutId)
    {
        value.clear();
        std::uint64_t read = withoutId ? 0 : impl::verifyId(ID, in, limit);
        std::uint64_t size = 0;
        read += impl::decodeSize(size, in, limit - read);
        if (size == 0)
            return read;
        std::uint8_t kind = 0;
        read += impl::decodeId(kind, in, limit - read);
        read += impl::decodeId(kind, in, limit - read);
        if (size > limit - read)
            throw SizeLimitExceeded("map", __FILE__, __LINE__);
        const std::uint64_t end = read + size;
        std::uint64_t entries = 0;
        while (read < end) {
            if (entries == MAX_CONTAINER_ELEMENTS)
                throw SizeLimitExceeded("map", __FILE__, __LINE__);
            ++entries;
            K key;
            V item;
            read += ValueTraits<K>::read(key, in, limit - read, true);
            read += ValueTraits<V>::read(item, in, limit - read, true);
            value.emplace(std::move(key), std::move(item));
        }
        if (read != end)
            throw SerializeError("Map size mismatch.", __FILE__, __LINE__);
        return read;
    }
};

// One member of a structure: its number and its value with id, or nothing
// when the value is cleared. A number above 0x7F is a programming error.
template <class T>
std::uint64_t serializeMember(unsigned int id, const T& value, io::OutputStream& out)
{
    if (ValueTraits<T>::isCleared(value))
        return 0;
    TAMRIX_ASSERT(id <= 0x7F);
    const std::uint64_t n = impl::encodeId(static_cast<std::uint8_t>(id), out);
    return n + ValueTraits<T>::write(value, out, false);
}

// Reads a member's value of type T, with its id.
template <class T>
std::uint64_t deserializeValue(T& target, io::InputStream& in, std::uint64_t limit)
{
    return ValueTraits<T>::read(target, in, limit, false);
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
