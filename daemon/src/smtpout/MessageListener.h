// Counts every message the relay accepted, and its bytes as sent. Never throws
// of its own; a failure of the management records reaches whoever raised the
// event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class MessageListener : public smtp::EventListener<smtp::MessageEvent>, public EventListenerMixin {
public:
    MessageListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::MessageEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
