// The SPF evaluation of RFC 4408 (check_host) for one check: checkHost
// fetches the TXT records of a domain, selects its one SPF record ("v=spf1"
// alone or followed by a blank, any letter case, the strings of a record
// joined), parses it, builds its rule and runs it against the client.
// "include" and "redirect" call checkHost again on the same processor, so
// one counter limits the DNS-querying terms of the whole evaluation and
// one validator finds the client's validated name. getExp() gives the
// explanation of the last FAIL.
//
// Given the resolver and the settings (which must outlive it), the HELO
// name (the macro letter "h" and the validator's preferred name) and the
// client address. Results: NONE for a domain without SPF record, that does
// not exist or that the resolver refuses as a bad name; NEUTRAL when
// nothing matched and there is no redirect. Failures: PermanentError
// "more than one SPF record found", "error while parsing the SPF record",
// "too many terms which do a DNS lookup" and those of the rule;
// TemporaryError "DNS lookup error or DNS query timeout" for any other
// failure of the TXT lookup and those of the rule. The constructor throws
// the debug::InvalidArgumentException of net::DomainName for a HELO name
// with an empty label. One processor serves one check on one thread.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libnet/DomainName.h"
#include "libspf/DomainValidator.h"
#include "libspf/LookupCounter.h"
#include "libspf/SpfResult.h"
#include "libspf/SyntaxTree.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}
namespace net {
class EmailAddress;
class IpAddress;
} // namespace net

namespace spf {

struct SpfSettings;
class SpfRule;

// "NONE", "NEUTRAL", "PASS", "FAIL", "SOFTFAIL"; any other value is a
// programming error ("invalid result of spf processor").
std::string toString(SpfResult result);

class SpfProcessor : public base::Virtual {
public:
    SpfProcessor(dns::Resolver& resolver, const SpfSettings& settings, const std::string& heloName,
                 const net::IpAddress& client);
    ~SpfProcessor() override;
    SpfProcessor(const SpfProcessor&) = delete;
    SpfProcessor& operator=(const SpfProcessor&) = delete;

    SpfResult checkHost(const net::IpAddress& client, const net::EmailAddress& sender, const net::DomainName& domain);
    // Meaningful after checkHost gave FAIL.
    std::string getExp() const;

    // The rule of a parsed record of the domain.
    base::SharedPtr<SpfRule> create(const net::IpAddress& client, const net::EmailAddress& sender,
                                    const net::DomainName& domain, const TermList& terms);

private:
    dns::Resolver& m_resolver;
    const SpfSettings& m_settings;
    LookupCounter m_counter;
    DomainValidator m_validator;
    net::DomainName m_heloName;
    std::string m_explanation;
};

} // namespace spf
} // namespace tamrix
