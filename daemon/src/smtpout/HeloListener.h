// The row shows the name of the latest greeting (the second one after
// STARTTLS). Never throws of its own; a failure of the management records
// reaches whoever raised the event.
#pragma once

#include "libsmtp/SmtpClientEvents.h"
#include "smtpout/EventListenerMixin.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

class HeloListener : public smtp::EventListener<smtp::HeloEvent>, public EventListenerMixin {
public:
    HeloListener(smtp::SmtpClient& client, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : EventListenerMixin(client, record)
    {
    }

    // smtp::EventListener
    void process(const smtp::HeloEvent& event) override;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
