// The second phase of one SET request: the prepared assignments are applied
// in order by commit(); when one fails, the ones applied are taken back in
// reverse order and commit() throws data::CommitFailed ("commit failed"),
// or data::UndoFailed ("undo failed") when taking back fails too, with the
// id of the error that stopped the execution (empty for a failure that was
// not a data::Error).
#pragma once

#include "libsnmp/object/CompositeAssignment.h"

namespace tamrix {
namespace snmp {
namespace data {
class Error;
}

namespace object {

class Transaction : private CompositeAssignment {
public:
    Transaction();
    ~Transaction() override;

    using CompositeAssignment::add;
    using CompositeAssignment::size;

    // Returns only when every assignment was applied.
    void commit();

private:
    [[noreturn]] void rollback(const data::Error& error);
};

} // namespace object
} // namespace snmp
} // namespace tamrix
