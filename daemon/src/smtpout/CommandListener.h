// Counts every command the relay accepted. Never throws of its own; a failure
// of the management records reaches whoever raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class CommandListener : public smtp::EventListener<smtp::CommandEvent>, public EventListenerMixin {
public:
    CommandListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::CommandEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
