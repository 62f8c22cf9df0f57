/*
 * Runs the inherited composite execute() and turns any failure into one of two errors after the
 * applied assignments are taken back.
 */
#include "libsnmp/object/Transaction.h"

#include "libsnmp/data/Error.h"

namespace tamrix {
namespace snmp {
namespace object {

Transaction::Transaction() = default;

Transaction::~Transaction() = default;

void Transaction::commit()
{
    try {
        execute();
    } catch (const data::Error& error) {
        rollback(error);
    } catch (...) {
        // A failure that is not a data::Error carries no id, so a GenericError is reported, whose
        // id is empty.
        rollback(data::GenericError(__FILE__, __LINE__));
    }
}

void Transaction::rollback(const data::Error& error)
{
    try {
        // The cursor still rests on the failing child, so undo() takes back only the completed
        // assignments.
        undo();
    } catch (...) {
        throw data::UndoFailed(error.id(), __FILE__, __LINE__);
    }
    throw data::CommitFailed(error.id(), __FILE__, __LINE__);
}

} // namespace object
} // namespace snmp
} // namespace tamrix
