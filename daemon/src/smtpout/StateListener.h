// The row's protocol variant and state follow the client's after every
// change of state. Never throws of its own; a failure of the management
// records reaches whoever raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class StateListener : public smtp::EventListener<smtp::StateEvent>, public EventListenerMixin {
public:
    StateListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::StateEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
