// The agent's MIB: a registry of objects under object ids that answers Get,
// Set and GetNext over the whole registry, itself an object::Object. The
// object responsible for an id is the one registered under its longest
// registered prefix (the id itself included); each object is handed the
// suffixes of its variables and does its work once per request. Errors of
// an object name the failing variable by its full id. Registering an id
// twice is an assertion failure. The store has no lock: every object is
// added before requests are served, after which it is only read.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace store {

class Store : public object::Object {
public:
    struct Implementation;

    Store();
    ~Store() override;

    void add(const data::ObjectId& id, base::SharedPtr<object::Object> object);
    // The object registered exactly under id, or an empty pointer.
    base::SharedPtr<object::Object> get(const data::ObjectId& id) const;
    // The object responsible for id, with the arc count of its registered
    // id in length; an empty pointer and 0 when there is none.
    base::SharedPtr<object::Object> lookup(const data::ObjectId& id, unsigned long& length) const;

    void get(data::VariableList& variables) const override;
    base::SharedPtr<object::Assignment> set(const data::VariableList& variables) override;
    data::ObjectId next(const data::ObjectId& id) const override;

private:
    base::UniquePtr<Implementation> m_impl;
};

} // namespace store
} // namespace snmp
} // namespace tamrix
