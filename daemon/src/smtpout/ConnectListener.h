// The row's peer is the relay's address once the connection stands. Never
// throws of its own; a failure of the management records reaches whoever
// raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class ConnectListener : public smtp::EventListener<smtp::ConnectEvent>, public EventListenerMixin {
public:
    ConnectListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::ConnectEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
