// Turns a table row's index values into object-id arcs and back, one
// component per index column, after the index mapping of RFC 2578 (7.7):
// Integer32 (non-negative) and Unsigned32 as one arc, IpAddress (IPv4) as
// four arcs, OBJECT IDENTIFIER and OCTET STRING with a length arc, or
// without one when IMPLIED (they then take every remaining arc), or an
// OCTET STRING of a fixed length. Values of the wrong type or number,
// names with missing or left-over arcs, and an Integer32 arc above
// 2147483647 are debug::InvalidArgumentException "invalid object ID"; an
// arc above 255 in an octet of an address or string is
// debug::OutOfRangeException "numeric overflow". An unsupported index type
// is the assertion failure "invalid index type". Fixed after setup; no lock.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace table {

enum ObjectIdConverterFlag { IMPLIED = 0 };
using ObjectIdConverterFlags = base::BitFlags<ObjectIdConverterFlag, 32>;

class ObjectIdConverter {
public:
    class Component : public base::Virtual {
    public:
        ~Component() override;
        // Appends the value's arcs.
        virtual void encode(const data::Value& value, data::ObjectId& out) const = 0;
        // Reads one value from position on; returns the position after it.
        virtual unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const = 0;
    };

    ObjectIdConverter();
    ~ObjectIdConverter();

    // A component for the type, variable-length ones with a length arc.
    void addColumn(data::ValueType type);
    void addObjectId(ObjectIdConverterFlags flags);
    void addOctetString(ObjectIdConverterFlags flags);
    void addFixedOctetString(unsigned long length);

    void encode(const std::vector<data::Value>& values, data::ObjectId& out) const;
    void decode(const data::ObjectId& arcs, std::vector<data::Value>& values) const;

private:
    std::vector<base::SharedPtr<Component>> m_components;
};

} // namespace table
} // namespace snmp
} // namespace tamrix
