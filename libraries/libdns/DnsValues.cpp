/*
 * Defines ordering, equality and held-memory estimates for the record values. Each ordering
 * compares the same fields as its equality, so two values count as equivalent in a set exactly
 * when == holds. heldBytes adds a value's own size to the heap blocks its strings and vectors own,
 * counting ALLOCATION_OVERHEAD once per block.
 */
#include "libdns/DnsValues.h"

namespace tamrix {
namespace dns {

bool operator<(const A& a, const A& b) { return a.address < b.address; }
bool operator<(const AAAA& a, const AAAA& b) { return a.address < b.address; }

// Lower preference sorts first, and equal preferences fall back to the exchange name bytewise; for
// example (10, "b") comes before (20, "a").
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

namespace {

// What the allocator adds to every block it hands out.
constexpr std::size_t ALLOCATION_OVERHEAD = 16;

// A string's own size and the block it allocates; a short string lives
// inside itself and allocates nothing.
std::size_t stringBytes(const std::string& text)
{
    // A string stores short text inside itself when data() points into its own object, and only
    // then is no heap block counted.
    const char* const self = reinterpret_cast<const char*>(&text);
    const bool inside = text.data() >= self && text.data() < self + sizeof(std::string);
    // A heap string with capacity 100 counts sizeof(std::string) + 100 + 1 + 16, the 1 being the
    // terminator.
    return sizeof(std::string) + (inside ? 0 : text.capacity() + 1 + ALLOCATION_OVERHEAD);
}

} // namespace

std::size_t heldBytes(const A&) { return sizeof(A); }
std::size_t heldBytes(const AAAA&) { return sizeof(AAAA); }
// The embedded string's size is taken out because stringBytes counts it again.
std::size_t heldBytes(const Mx& value) { return sizeof(Mx) - sizeof(std::string) + stringBytes(value.exchange); }

std::size_t heldBytes(const Txt& value)
{
    // One overhead covers the vector's own array block.
    std::size_t bytes = sizeof(Txt) + ALLOCATION_OVERHEAD;
    // Unused slots of the array count at sizeof(std::string) each, and used slots are counted by
    // stringBytes, which includes that size.
    bytes += (value.strings.capacity() - value.strings.size()) * sizeof(std::string);
    for (const std::string& text : value.strings)
        bytes += stringBytes(text);
    return bytes;
}

std::size_t heldBytes(const Cname& value) { return stringBytes(value.name); }
std::size_t heldBytes(const Ptr& value) { return stringBytes(value.name); }
std::size_t heldBytes(const Ns& value) { return stringBytes(value.name); }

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
