// The typed SNMP value exchanged by scalars, table cells, variable bindings
// and the textual-convention encoders: a kind (ValueType) and a shared,
// immutable payload of the kind's type. Copies share the payload, which is
// never written after construction, so values pass between threads by
// copy. get<T>() on a value of another kind throws WrongType. Comparing
// values of a kind outside 0 to 12 is the assertion failure "invalid SNMP
// type".
//
// A variable is a pair of object id and value; a variable list holds the
// variables of a request in request order.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timediff.h"
#include "libnet/IpAddress.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/data/ObjectId.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace snmp {
namespace data {

enum ValueType : int32_t {
    VALUE_NULL = 0,
    VALUE_INTEGER32 = 1,
    VALUE_UNSIGNED32 = 2,
    VALUE_COUNTER32 = 3,
    VALUE_COUNTER64 = 4,
    VALUE_TIMETICKS = 5,
    VALUE_IPADDRESS = 6,
    VALUE_OBJECT_ID = 7,
    VALUE_OCTET_STRING = 8,
    VALUE_OPAQUE = 9,
    VALUE_NO_SUCH_OBJECT = 10,
    VALUE_NO_SUCH_INSTANCE = 11,
    VALUE_END_OF_MIB_VIEW = 12
};

using ValueTypes = base::BitFlags<ValueType, 32>;
using OctetString = std::vector<unsigned char>;

ValueTypes operator|(ValueType a, ValueType b);

// For each payload type, the kinds that carry it: value_types for the
// check of get(), mask for the compile-time check of make().
template <class T>
struct ValueTraits;

#define TAMRIX_SNMP_VALUE_TRAITS(T, bits)                              \
    template <>                                                        \
    struct ValueTraits<T> {                                            \
        static const ValueTypes value_types;                           \
        static constexpr bool holds(ValueType k) { return ((bits) >> k) & 1u; } \
    }

TAMRIX_SNMP_VALUE_TRAITS(int, 1u << VALUE_INTEGER32);
TAMRIX_SNMP_VALUE_TRAITS(unsigned int, (1u << VALUE_UNSIGNED32) | (1u << VALUE_COUNTER32));
TAMRIX_SNMP_VALUE_TRAITS(unsigned long, 1u << VALUE_COUNTER64);
TAMRIX_SNMP_VALUE_TRAITS(base::Timediff, 1u << VALUE_TIMETICKS);
TAMRIX_SNMP_VALUE_TRAITS(net::IpAddress, 1u << VALUE_IPADDRESS);
TAMRIX_SNMP_VALUE_TRAITS(ObjectId, 1u << VALUE_OBJECT_ID);
TAMRIX_SNMP_VALUE_TRAITS(OctetString, (1u << VALUE_OCTET_STRING) | (1u << VALUE_OPAQUE));
TAMRIX_SNMP_VALUE_TRAITS(NoSuchObject, 1u << VALUE_NO_SUCH_OBJECT);
TAMRIX_SNMP_VALUE_TRAITS(NoSuchInstance, 1u << VALUE_NO_SUCH_INSTANCE);
TAMRIX_SNMP_VALUE_TRAITS(EndOfMibView, 1u << VALUE_END_OF_MIB_VIEW);

#undef TAMRIX_SNMP_VALUE_TRAITS

class Value {
public:
    // VALUE_NULL without payload.
    Value() : m_type(VALUE_NULL) {}

    ValueType type() const { return m_type; }

    // A value of kind K holding a shared copy of v.
    template <ValueType K, class T>
    static Value make(const T& v)
    {
        static_assert(ValueTraits<T>::holds(K), "the payload type does not belong to the kind");
        return Value(K, base::SharedPtr<const void>(base::make_shared<T>(v)));
    }

    // The exception values noSuchObject, noSuchInstance and endOfMibView,
    // each with a new error object as payload.
    template <ValueType K>
    static Value make()
    {
        static_assert(K == VALUE_NO_SUCH_OBJECT || K == VALUE_NO_SUCH_INSTANCE || K == VALUE_END_OF_MIB_VIEW,
                      "only the exception kinds are made without a payload");
        if constexpr (K == VALUE_NO_SUCH_OBJECT)
            return Value(K, base::SharedPtr<const void>(base::make_shared<NoSuchObject>(__FILE__, __LINE__)));
        else if constexpr (K == VALUE_NO_SUCH_INSTANCE)
            return Value(K, base::SharedPtr<const void>(base::make_shared<NoSuchInstance>(__FILE__, __LINE__)));
        else
            return Value(K, base::SharedPtr<const void>(base::make_shared<EndOfMibView>(__FILE__, __LINE__)));
    }

    // The payload; WrongType when the kind does not carry a T.
    template <class T>
    const T& get() const
    {
        if (!ValueTraits<T>::value_types.isSet(m_type))
            throw WrongType(__FILE__, __LINE__);
        return *static_cast<const T*>(m_payload.get());
    }

private:
    Value(ValueType type, base::SharedPtr<const void> payload) : m_type(type), m_payload(std::move(payload)) {}

    ValueType m_type;
    base::SharedPtr<const void> m_payload;
};

// A VALUE_OCTET_STRING holding a copy of the bytes.
Value toOctetString(const void* data, std::size_t length);

// Same kind and equal payload; the payload-less kinds are always equal.
bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }
// Kind first, then the payload (numbers by value, addresses by family and
// octets, ids and strings lexicographically with a proper prefix first).
bool operator<(const Value& a, const Value& b);

using Variable = std::pair<ObjectId, Value>;
using VariableList = std::vector<Variable>;

} // namespace data
} // namespace snmp
} // namespace tamrix
