/*
 * Implements the connection record, whose row is created by the constructor and erased by the
 * destructor, keyed by the connection id in the variable its direction selects.
 */
#include "mgmt/SmtpConnectionRecord.h"

#include "mgmt/Variables.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

namespace {

const tamrix::mgmt::Variable<SmtpConnectionMapValue>& connectionVariable(Direction direction)
{
    return direction == DIRECTION_IN ? VAR_SMTP_CONNECTION_IN : VAR_SMTP_CONNECTION_OUT;
}

} // namespace

SmtpConnectionRecord::SmtpConnectionRecord(tamrix::mgmt::Monitor& monitor, const std::string& id,
                                           Direction direction)
    : Record(monitor), m_id(id), m_direction(direction)
{
    // Creates the row at once so it is visible before the first update; the returned lock is
    // dropped at the end of the statement.
    info();
}

SmtpConnectionRecord::~SmtpConnectionRecord()
{
    try {
        // erase takes the variable's lock; any exception it throws is swallowed so that
        // destruction never throws.
        erase(connectionVariable(m_direction), m_id);
    } catch (...) {
        // The row stays; a destructor cannot report it.
    }
}

base::SharedPtr<SmtpConnectionInfo> SmtpConnectionRecord::info() const
{
    return entry(connectionVariable(m_direction), m_id);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
