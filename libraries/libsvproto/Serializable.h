// The one definition of how a single value of the classification-database
// protocol (and of the guardline messages and the engine's cache file) is
// written, read, measured and printed. Every value on the wire is a be32
// size header followed by the content; there is no type byte, the reader
// knows the type from the member tag around it.
//
// Serializable is the interface of every polymorphic value (records, the
// counter state, the adapters of plain members). The same six operations
// exist as static overloads for the primitive types, for the composite
// values MailAddress and Uri, for Serializable itself (forwarding to the
// virtual operation) and as templates for lists and ordered sets of any of
// these; generic code always calls the overloads, so plain and polymorphic
// values are handled alike.
//
// Reading takes a limit whose meaning depends on the type (maximum string
// length, element count, body size; 0 selects the type's default). Failures
// of reading are io::ParseFailed: "Wrong size header for this type", "Too
// many elements", "Premature EOF", or OverflowException "Size limit
// exceeded"; the value is then partly read and the caller drops the whole
// message. Writing fails only for a duration out of range and for errors of
// the output stream. dump prints debug text that nothing parses back.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace tamrix {
namespace base {
class Timediff;
class Timestamp;
} // namespace base
namespace io {
class InputStream;
class OutputStream;
} // namespace io
namespace net {
class EmailAddress;
class IpAddress;
} // namespace net

namespace svproto {

class MailAddress;
class Uri;

class Serializable {
public:
    // Defaults of the limit argument, chosen by a limit of 0.
    static constexpr std::uint64_t DEFAULT_STRING_LIMIT = 4096;
    static constexpr std::uint64_t DEFAULT_EMAIL_ADDRESS_LIMIT = 8192;
    static constexpr std::uint64_t DEFAULT_LIST_LIMIT = 100000;
    static constexpr std::uint64_t DEFAULT_MAP_LIMIT = 10000;
    // The longest key of a map entry.
    static constexpr std::uint64_t MAP_KEY_LIMIT = 64;

    virtual ~Serializable();

    // Debug text; indent is the number of blanks before the closing bracket
    // of a nested listing.
    virtual void dump(io::OutputStream& stream, unsigned int indent) const = 0;
    // Size header and content.
    virtual void serialize(io::OutputStream& stream) const = 0;
    virtual void deserialize(io::InputStream& stream, std::uint64_t limit) = 0;
    // Length of the content, without the size header.
    virtual std::uint32_t size() const = 0;
    // True in the cleared state; a record does not write an empty member.
    virtual bool empty() const = 0;
    virtual void clear() = 0;

    static void dump(const bool& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const bool& value, io::OutputStream& stream);
    static void deserialize(bool& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const bool& value);
    static bool empty(const bool& value);
    static void clear(bool& value);

    static void dump(const std::uint32_t& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const std::uint32_t& value, io::OutputStream& stream);
    static void deserialize(std::uint32_t& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const std::uint32_t& value);
    static bool empty(const std::uint32_t& value);
    static void clear(std::uint32_t& value);

    static void dump(const std::uint64_t& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const std::uint64_t& value, io::OutputStream& stream);
    static void deserialize(std::uint64_t& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const std::uint64_t& value);
    static bool empty(const std::uint64_t& value);
    static void clear(std::uint64_t& value);

    static void dump(const std::string& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const std::string& value, io::OutputStream& stream);
    // Limit: the longest accepted length, default 4096.
    static void deserialize(std::string& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const std::string& value);
    static bool empty(const std::string& value);
    static void clear(std::string& value);

    // Whole seconds since the epoch in 32 bits.
    static void dump(const base::Timestamp& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const base::Timestamp& value, io::OutputStream& stream);
    static void deserialize(base::Timestamp& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const base::Timestamp& value);
    static bool empty(const base::Timestamp& value);
    static void clear(base::Timestamp& value);

    // A fixed-point duration of at most 2^31 seconds either way.
    static void dump(const base::Timediff& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const base::Timediff& value, io::OutputStream& stream);
    static void deserialize(base::Timediff& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const base::Timediff& value);
    static bool empty(const base::Timediff& value);
    static void clear(base::Timediff& value);

    static void dump(const net::IpAddress& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const net::IpAddress& value, io::OutputStream& stream);
    static void deserialize(net::IpAddress& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const net::IpAddress& value);
    static bool empty(const net::IpAddress& value);
    static void clear(net::IpAddress& value);

    // Limit: the longest local part plus domain, default 8192.
    static void dump(const net::EmailAddress& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const net::EmailAddress& value, io::OutputStream& stream);
    static void deserialize(net::EmailAddress& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const net::EmailAddress& value);
    static bool empty(const net::EmailAddress& value);
    static void clear(net::EmailAddress& value);

    // The composite values; their codecs live with the types.
    static void dump(const MailAddress& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const MailAddress& value, io::OutputStream& stream);
    static void deserialize(MailAddress& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const MailAddress& value);
    static bool empty(const MailAddress& value);
    static void clear(MailAddress& value);

    static void dump(const Uri& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const Uri& value, io::OutputStream& stream);
    static void deserialize(Uri& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const Uri& value);
    static bool empty(const Uri& value);
    static void clear(Uri& value);

    // Maps of at most DEFAULT_MAP_LIMIT entries (or the limit), keys of at
    // most MAP_KEY_LIMIT bytes, in ascending key order; a repeated key
    // keeps its first value.
    typedef std::map<std::string, std::string> StringMap;
    typedef std::map<std::string, std::uint32_t> NumberMap;

    static void dump(const StringMap& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const StringMap& value, io::OutputStream& stream);
    static void deserialize(StringMap& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const StringMap& value);
    static bool empty(const StringMap& value);
    static void clear(StringMap& value);

    static void dump(const NumberMap& value, io::OutputStream& stream, unsigned int indent);
    static void serialize(const NumberMap& value, io::OutputStream& stream);
    static void deserialize(NumberMap& value, io::InputStream& stream, std::uint64_t limit);
    static std::uint32_t size(const NumberMap& value);
    static bool empty(const NumberMap& value);
    static void clear(NumberMap& value);

    static void dump(const Serializable& value, io::OutputStream& stream, unsigned int indent)
    {
        value.dump(stream, indent);
    }
    static void serialize(const Serializable& value, io::OutputStream& stream) { value.serialize(stream); }
    static void deserialize(Serializable& value, io::InputStream& stream, std::uint64_t limit)
    {
        value.deserialize(stream, limit);
    }
    static std::uint32_t size(const Serializable& value) { return value.size(); }
    static bool empty(const Serializable& value) { return value.empty(); }
    static void clear(Serializable& value) { value.clear(); }

    // Lists and ordered sets: be32 size header, be32 count, then every
    // element in its complete wire form in iteration order. Limit: the
    // largest count, default 100000; elements are read with their own
    // defaults. Each element read (and each map entry) is charged to the
    // thread's ElementBudget before it is made.
    template <class T>
    static void dump(const std::list<T>& value, io::OutputStream& stream, unsigned int indent);
    template <class T>
    static void serialize(const std::list<T>& value, io::OutputStream& stream);
    template <class T>
    static void deserialize(std::list<T>& value, io::InputStream& stream, std::uint64_t limit);
    template <class T>
    static std::uint32_t size(const std::list<T>& value);
    template <class T>
    static bool empty(const std::list<T>& value) { return value.empty(); }
    template <class T>
    static void clear(std::list<T>& value) { value.clear(); }

    template <class T>
    static void dump(const std::set<T>& value, io::OutputStream& stream, unsigned int indent);
    template <class T>
    static void serialize(const std::set<T>& value, io::OutputStream& stream);
    template <class T>
    static void deserialize(std::set<T>& value, io::InputStream& stream, std::uint64_t limit);
    template <class T>
    static std::uint32_t size(const std::set<T>& value);
    template <class T>
    static bool empty(const std::set<T>& value) { return value.empty(); }
    template <class T>
    static void clear(std::set<T>& value) { value.clear(); }

    // Pieces of the codecs above, shared with the records and composite
    // values.

    // Reads a size header that must equal the expected one.
    static void expectSizeHeader(io::InputStream& stream, std::uint32_t expected);
    // Reads a be32 length and exactly that many bytes; a length above the
    // maximum (taken literally, 0 included) is OverflowException.
    static void readString(std::string& value, io::InputStream& stream, std::uint64_t maximum);
    // Prints count blanks.
    static void indent(io::OutputStream& stream, unsigned int count);

private:
    // The size header and count of a list or map: the header must exceed 3
    // and the count must not exceed the limit (or its default). start is
    // the stream position just after the size header.
    static std::uint32_t readCount(io::InputStream& stream, std::uint64_t limit, std::uint64_t defaultLimit,
                                   std::uint32_t& sizeHeader, std::int64_t& start);
    // "Too many elements" once the bytes since start have reached the size
    // header.
    static void checkRoom(io::InputStream& stream, std::int64_t start, std::uint32_t sizeHeader);
    static void writeSequenceHeader(io::OutputStream& stream, std::uint32_t size, std::uint64_t count);
    static void dumpSequenceHeader(io::OutputStream& stream, char open, std::uint32_t size, std::uint64_t count);

    template <class C>
    static void dumpSequence(const C& value, io::OutputStream& stream, unsigned int indent);
    template <class C>
    static void serializeSequence(const C& value, io::OutputStream& stream);
    template <class C>
    static std::uint32_t sizeOfSequence(const C& value);
};

} // namespace svproto
} // namespace tamrix

#include "libsvproto/SerializableSequence.h"
