// The first setup step of every outbound connection when statistics are
// on: files the connection's row in the outbound connection table and
// subscribes the listeners that keep it up to date (state, commands,
// errors, peer, HELO name, recipients, messages and bytes). The row goes
// when the client, and with it its listeners, is destroyed. One object
// serves every connection of its pool.
#pragma once

#include "libsmtp/SmtpCommand.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace smtpout {

class EventSubscriber : public smtp::SmtpCommand {
public:
    explicit EventSubscriber(mgmt::MgmtModule& mgmt) : m_mgmt(mgmt) {}

    // smtp::SmtpCommand
    void execute(smtp::SmtpClient& client) override;

private:
    mgmt::MgmtModule& m_mgmt;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
