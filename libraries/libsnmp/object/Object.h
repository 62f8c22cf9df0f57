// The interface of everything the object store holds, and of the store
// itself. Every id an object receives or returns is a suffix: the part of
// the full id after the id the object is registered under (empty: the
// registered id itself). get() fills in the values of a variable list in
// place, answering a missing instance with an exception value rather than
// by throwing; set() checks the variables and returns the change as an
// unapplied assignment; next() gives the first instance after a suffix or
// throws data::EndOfMibView. Failures are data::Error subclasses whose id is
// the suffix concerned, or empty.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace object {

class Assignment;

class Object : public base::Virtual {
public:
    ~Object() override;

    virtual void get(data::VariableList& variables) const = 0;
    virtual base::SharedPtr<Assignment> set(const data::VariableList& variables) = 0;
    virtual data::ObjectId next(const data::ObjectId& suffix) const = 0;
};

} // namespace object
} // namespace snmp
} // namespace tamrix
