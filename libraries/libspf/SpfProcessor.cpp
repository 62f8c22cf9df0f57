/*
 * checkHost works in two phases. First, one try block fetches and selects the record text and
 * sorts DNS failures into NONE or TemporaryError. Then the rule is built through create and run
 * outside that block, so its errors pass unchanged. create makes a MacroExpander and an
 * SpfRuleFactory for each record, both tied to the processor's counter and validator. Nested
 * include and redirect terms come back into checkHost through *this.
 */
#include "libspf/SpfProcessor.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libdns/Shims.h"
#include "libnet/NameNotFound.h"
#include "libspf/DnsLookups.h"
#include "libspf/Exceptions.h"
#include "libspf/MacroExpander.h"
#include "libspf/SpfRule.h"
#include "libspf/SpfRuleFactory.h"
#include "libspf/SpfSettings.h"
#include "libspf/SpfShims.h"

#include <vector>

namespace tamrix {
namespace spf {

namespace {

const std::string VERSION = "v=spf1";

// Example: "V=SPF1 -all" is a record, while "v=spf10" and "v=spf1-all" are not, because the
// seventh character is not a blank.
bool isSpfRecord(const std::string& text)
{
    return base::equalNoCase(text, VERSION) ||
           (text.size() > VERSION.size() && text[VERSION.size()] == ' ' && base::startsWithNoCase(text, VERSION));
}

} // namespace

std::string toString(SpfResult result)
{
    switch (result) {
    case NONE:
        return "NONE";
    case NEUTRAL:
        return "NEUTRAL";
    case PASS:
        return "PASS";
    case FAIL:
        return "FAIL";
    case SOFTFAIL:
        return "SOFTFAIL";
    }
    // Reached only for a value outside the five of SpfResult.
    TAMRIX_FAIL("invalid result of spf processor");
}

SpfProcessor::SpfProcessor(dns::Resolver& resolver, const SpfSettings& settings, const std::string& heloName,
                           const net::IpAddress& client)
    : m_resolver(resolver),
      m_settings(settings),
      m_counter(LookupCounter::DEFAULT_LIMIT),
      m_validator(resolver, heloName, client),
      m_heloName(heloName)
{
}

SpfProcessor::~SpfProcessor() = default;

SpfResult SpfProcessor::checkHost(const net::IpAddress& client, const net::EmailAddress& sender,
                                  const net::DomainName& domain)
{
    TermList terms;
    bool found = false;
    try {
        std::uint32_t records = 0;
        std::string record;
        for (const dns::Txt& txt : lookup<dns::Txt>(m_resolver, domain.toString())) {
            // A TXT record without strings cannot be SPF.
            if (txt.strings.empty())
                continue;
            std::string text;
            for (const std::string& part : txt.strings)
                text += part;
            // TXT records that are not SPF are ignored. The swap keeps the last SPF text; when
            // there are two, the count rejects them below anyway.
            if (isSpfRecord(text)) {
                ++records;
                record.swap(text);
            }
        }
        // Two SPF records are an error even if they are identical.
        if (records > 1)
            throw PermanentError("more than one SPF record found", __FILE__, __LINE__);
        if (records == 1) {
            try {
                dns::parseText(record, shims::spf_record(terms));
            } catch (const debug::Exception&) {
                throw PermanentError("error while parsing the SPF record", __FILE__, __LINE__);
            }
            found = true;
        }
    } catch (const PermanentError&) {
        // PermanentError leaves unchanged, ahead of the broader handlers below.
        throw;
    } catch (const net::NameNotFound&) {
        // No record.
    } catch (const debug::InvalidArgumentException&) {
        // A name DNS cannot carry has no record.
    } catch (const debug::Exception&) {
        throw TemporaryError(DNS_LOOKUP_ERROR, __FILE__, __LINE__);
    }
    // No rule is built for a domain without a record.
    if (!found)
        return NONE;

    const base::SharedPtr<SpfRule> rule = create(client, sender, domain, terms);
    SpfResult result = NEUTRAL;
    // false means that no directive matched and there is no redirect, so the result is NEUTRAL.
    if (!rule->check(client, result))
        result = NEUTRAL;
    // A nested include that gives FAIL also writes m_explanation. The text stays there if the
    // outer record then ends in another result.
    if (result == FAIL)
        m_explanation = rule->getExp();
    return result;
}

std::string SpfProcessor::getExp() const
{
    return m_explanation;
}

base::SharedPtr<SpfRule> SpfProcessor::create(const net::IpAddress& client, const net::EmailAddress& sender,
                                              const net::DomainName& domain, const TermList& terms)
{
    // Each record, nested or not, gets its own expander, with its own domain.
    const MacroExpander expander(m_validator, client, sender, domain, m_settings.hostDomain, m_heloName);
    // Passing *this lets include and redirect terms call checkHost on this same processor.
    const SpfRuleFactory factory(m_counter, m_resolver, *this, expander, sender, domain);
    return factory.create(terms);
}

} // namespace spf
} // namespace tamrix
