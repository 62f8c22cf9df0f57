/*
 * Holds the out-of-line destructors of Scalar and RoScalar. Each write to a read-only scalar is
 * refused with data::NotWritable before any assignment exists.
 */
#include "libsnmp/scalar/RoScalar.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/object/Assignment.h"

namespace tamrix {
namespace snmp {
namespace scalar {

Scalar::~Scalar() = default;

RoScalar::~RoScalar() = default;

base::SharedPtr<object::Assignment> RoScalar::set(const data::Value&)
{
    throw data::NotWritable(__FILE__, __LINE__);
}

} // namespace scalar
} // namespace snmp
} // namespace tamrix
