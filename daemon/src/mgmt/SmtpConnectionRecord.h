// The record of one open SMTP connection, inbound or outbound: its row in
// "smtpConnectionIn" or "smtpConnectionOut" exists from the record's
// construction to its destruction (the one record whose entry does not
// outlive it). Given the Monitor, the connection id (the row's key) and the
// direction; produces the locked row. Shared by the listeners of the
// connection and destroyed with the last of them. Construction fails as
// the other records; destruction never fails (a row whose removal failed
// stays).
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "mgmt/Direction.h"
#include "mgmt/Record.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

class SmtpConnectionRecord : public Record {
public:
    SmtpConnectionRecord(tamrix::mgmt::Monitor& monitor, const std::string& id, Direction direction);
    ~SmtpConnectionRecord() override;

    const std::string& id() const { return m_id; }
    Direction direction() const { return m_direction; }

    // The connection's row, created when missing.
    base::SharedPtr<SmtpConnectionInfo> info() const;

private:
    const std::string m_id;
    const Direction m_direction;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
