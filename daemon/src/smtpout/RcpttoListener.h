// Counts every recipient the relay accepted. Never throws of its own; a
// failure of the management records reaches whoever raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class RcpttoListener : public smtp::EventListener<smtp::RcpttoEvent>, public EventListenerMixin {
public:
    RcpttoListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::RcpttoEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
