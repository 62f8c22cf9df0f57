// Sender Policy Framework at HELO (with "helocheck") and at every MAIL:
// the HELO name's postmaster, or the sender (the null sender as postmaster
// at the HELO name, an empty local part as postmaster), is evaluated for
// the client's address as XCLIENT announced it. FAIL refuses with 550 and
// the published explanation shown as published; SOFTFAIL passes with an
// INFO line; a DNS failure refuses with 451, a broken record with 550
// unless invalid records are ignored; anything else unexpected with 550.
// Clients in the no-check networks and names that are no domain names are
// not evaluated. Given the settings and the generation's resolver, which
// outlive the check; each lookup parks the connection's fiber.
#pragma once

#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace sorvane {
namespace smtpin {

struct SpfSettings;

extern const log::MessageName DEBUG_SPF_HELO_PASSED;
extern const log::MessageName DEBUG_SPF_MAILFROM_PASSED;
extern const log::MessageName ERROR_SPF_UNKNOWN_ERROR;
extern const log::MessageName DEBUG_SPF_HELO_IGNORE_RECORD;
extern const log::MessageName DEBUG_SPF_MAILFROM_IGNORE_RECORD;

class SpfCheck : public EventListener {
public:
    SpfCheck(const SpfSettings& settings, dns::Resolver& resolver);
    ~SpfCheck() override;

    // smtp::SmtpEventListener
    unsigned int helo(smtp::SmtpResponse& response, const std::string& name, bool extended) override;
    using smtp::SmtpEventListener::mailfrom;
    unsigned int mailfrom(smtp::SmtpResponse& response, net::EmailAddress& sender,
                          const Parameters& parameters) override;

private:
    unsigned int process(smtp::SmtpResponse& response, const net::EmailAddress& address, bool isHelo);
    bool exempt() const;

    const SpfSettings& m_settings;
    dns::Resolver& m_resolver;
    // The HELO name for the evaluator's HELO macro; only a domain name is
    // kept (an address literal or a malformed name leaves it empty).
    std::string m_heloDomain;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
