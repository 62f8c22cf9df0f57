// The store object of an application table. Building it asks the table for
// its columns and index types, builds the table's Index and installs it as
// the table's listener (the table reports its rows then). GetNext walks the
// index's cell names; Get and Set run one table operation over the
// request's variables. No lock of its own: its members are fixed after
// construction and every request builds its own operation.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace table {

class Table;
class ObjectImpl;

class Object : public object::Object {
public:
    explicit Object(base::SharedPtr<Table> table);
    ~Object() override;

    void get(data::VariableList& variables) const override;
    base::SharedPtr<object::Assignment> set(const data::VariableList& variables) override;
    data::ObjectId next(const data::ObjectId& suffix) const override;

private:
    base::SharedPtr<ObjectImpl> m_objectImpl;
};

} // namespace table
} // namespace snmp
} // namespace tamrix
