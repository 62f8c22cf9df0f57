// What the listeners of one outbound connection share: the connection's
// client and its row in the outbound connection table, which lives as long
// as the last of the connection's listeners.
#pragma once

#include "libbase/SharedPtr.h"
#include "mgmt/SmtpConnectionRecord.h"

namespace tamrix {
namespace smtp {
class SmtpClient;
}
namespace sorvane {
namespace smtpout {

class EventListenerMixin {
public:
    EventListenerMixin(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : m_client(client), m_record(record)
    {
    }

protected:
    smtp::SmtpClient& m_client;
    base::SharedPtr<mgmt::SmtpConnectionRecord> m_record;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
