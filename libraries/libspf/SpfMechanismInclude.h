// The mechanism "include": evaluates the target domain's record on the
// same processor (so the same counter and validator serve it) and matches
// when that gives PASS; NEUTRAL, FAIL and SOFTFAIL are no match. Counts
// itself first.
//
// Given the counter, the processor and the sender (which must outlive it)
// and the target domain text; the constructor throws PermanentError
// "invalid domain <text> in 'include' term". match: a target without SPF
// record is PermanentError "no SPF record found or the domain is
// malformed"; the nested evaluation's errors pass.
#pragma once

#include "libnet/DomainName.h"
#include "libspf/SpfMechanism.h"

#include <string>

namespace tamrix {
namespace net {
class EmailAddress;
}

namespace spf {

class LookupCounter;
class SpfProcessor;

class SpfMechanismInclude : public SpfMechanism {
public:
    SpfMechanismInclude(LookupCounter& counter, SpfProcessor& processor, const net::EmailAddress& sender,
                        const std::string& domain);

    bool match(const net::IpAddress& client) override;

private:
    LookupCounter& m_counter;
    SpfProcessor& m_processor;
    const net::EmailAddress& m_sender;
    net::DomainName m_domain;
};

} // namespace spf
} // namespace tamrix
