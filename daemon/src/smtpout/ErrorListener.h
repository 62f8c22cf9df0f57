// Counts every command the relay refused. Never throws of its own; a failure
// of the management records reaches whoever raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class ErrorListener : public smtp::EventListener<smtp::ErrorEvent>, public EventListenerMixin {
public:
    ErrorListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::ErrorEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
