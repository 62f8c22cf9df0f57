/*
 * Builds the store object for a table. The implementation sizes and creates the table's index and
 * registers it as the table's listener. Each Get or Set then runs a fresh table operation over the
 * table and that index, and GetNext reads the index's cell names. The public object only forwards
 * to the implementation.
 */
#include "libsnmp/table/Object.h"

#include "libdebug/Assert.h"
#include "libsnmp/object/Assignment.h"
#include "libsnmp/table/GetOperation.h"
#include "libsnmp/table/Index.h"
#include "libsnmp/table/SetOperation.h"
#include "libsnmp/table/Table.h"

namespace tamrix {
namespace snmp {
namespace table {

// The implementation behind a table object: the table and its index.
class ObjectImpl : public object::Object {
public:
    explicit ObjectImpl(base::SharedPtr<Table> table) : m_table(table)
    {
        const unsigned long columns = m_table->columnTypes().size();
        // The requested columns of a row are held in a Columns set of fixed bit count, so a wider
        // table is refused.
        TAMRIX_ASSERT(columns <= Columns::NUMBER_OF_BITS);
        // Built with the default entry prefix {1}.
        m_index = base::make_shared<Index>(m_table->indexTypes(), columns);
        // Installing the listener lets the table report its existing rows, so m_index must already
        // be assigned here.
        m_table->setListener(m_index);
    }

    void get(data::VariableList& variables) const override
    {
        GetOperation operation(*m_index, *m_table);
        // A fresh operation per request keeps no state between calls.
        operation.execute(variables);
    }

    base::SharedPtr<object::Assignment> set(const data::VariableList& variables) override
    {
        SetOperation operation(*m_index, *m_table);
        operation.execute(variables);
        return operation.assignment();
    }

    // GetNext reads only the index's name set, not the table.
    data::ObjectId next(const data::ObjectId& suffix) const override { return m_index->next(suffix); }

private:
    base::SharedPtr<Table> m_table;
    base::SharedPtr<Index> m_index;
};

Object::Object(base::SharedPtr<Table> table) : m_objectImpl(base::make_shared<ObjectImpl>(table))
{
}

Object::~Object() = default;

void Object::get(data::VariableList& variables) const
{
    m_objectImpl->get(variables);
}

base::SharedPtr<object::Assignment> Object::set(const data::VariableList& variables)
{
    return m_objectImpl->set(variables);
}

data::ObjectId Object::next(const data::ObjectId& suffix) const
{
    return m_objectImpl->next(suffix);
}

} // namespace table
} // namespace snmp
} // namespace tamrix
