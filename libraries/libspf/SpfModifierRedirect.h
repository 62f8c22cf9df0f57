// The modifier "redirect": when no directive of a record matched, the
// result is the target domain's record evaluated on the same processor.
// Counts itself when it is followed. getExp() gives the explanation of
// the target's record after a FAIL.
//
// Given the counter, the processor and the sender (which must outlive it)
// and the target domain text; the constructor throws PermanentError
// "invalid domain <text> in 'redirect' term". process: a target without
// SPF record is PermanentError "no SPF record found or the domain is
// malformed"; the nested evaluation's errors and the counter's pass.
#pragma once

#include "libnet/DomainName.h"
#include "libspf/SpfResult.h"

#include <string>

namespace tamrix {
namespace net {
class EmailAddress;
class IpAddress;
} // namespace net

namespace spf {

class LookupCounter;
class SpfProcessor;

class SpfModifierRedirect {
public:
    SpfModifierRedirect(LookupCounter& counter, SpfProcessor& processor, const net::EmailAddress& sender,
                        const std::string& domain);

    SpfResult process(const net::IpAddress& client);
    std::string getExp() const;

private:
    LookupCounter& m_counter;
    SpfProcessor& m_processor;
    const net::EmailAddress& m_sender;
    net::DomainName m_domain;
};

} // namespace spf
} // namespace tamrix
