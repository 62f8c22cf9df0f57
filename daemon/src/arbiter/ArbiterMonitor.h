// Feeds the management statistics from what the arbiter sees of each mail:
// mails, recipients and bytes per inbound service when a mail arrives and
// per inbound service and mail type once it is decided, and the fridge
// gauges when reprocessing lets recipients of a frozen mail go. A mail on
// an address without an inbound service record is not counted, nor a thaw
// before the fridge has its record. Keeps no
// state; the management records take concurrent updates.
#pragma once

namespace tamrix {
namespace base {
class MailType;
class Timestamp;
} // namespace base
namespace smtp {
class SmtpEnvelope;
}
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace arbiter {

class ArbiterMonitor {
public:
    explicit ArbiterMonitor(mgmt::MgmtModule& mgmt);

    void onReceive(const smtp::SmtpEnvelope& envelope);
    void onScan(const smtp::SmtpEnvelope& envelope, const base::MailType& type);
    // before: the frozen mail's envelope; after: what reprocessing left of
    // it. now: the time the mail leaves the fridge, for its longest stay.
    void onThaw(const smtp::SmtpEnvelope& before, const smtp::SmtpEnvelope& after,
                const base::Timestamp& now);

private:
    mgmt::MgmtModule& m_mgmt;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
