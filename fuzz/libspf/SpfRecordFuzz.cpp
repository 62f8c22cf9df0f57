// Fuzz target for the SPF grammars and the macro expansion: the input is
// taken as an SPF record (as it is, and behind "v=spf1 "), and as a term
// argument and an explanation text that are expanded for a fixed client,
// sender and domain. ParseFailed (of the grammar) and PermanentError (of
// the expansion and of the address terms) are the expected failures; any
// other exception escaping, a record that keeps terms after its first
// "all" or an exp modifier anywhere but in front, or an expanded domain
// longer than 253 characters, is a finding. The p macro is read as d, so
// that nothing asks DNS.
#include "libbase/UniquePtr.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/Resolver.h"
#include "libdns/Shims.h"
#include "libio/IoException.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libspf/DomainValidator.h"
#include "libspf/Exceptions.h"
#include "libspf/MacroExpander.h"
#include "libspf/SpfMechanismIp.h"
#include "libspf/SpfShims.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::spf;

namespace {

// Longer inputs only repeat what shorter ones reach.
const std::size_t MAX_INPUT = 8192;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkRecord(const std::string& text)
{
    TermList terms;
    try {
        dns::parseText(text, shims::spf_record(terms));
    } catch (const io::ParseFailed&) {
        return;
    }
    int redirects = 0;
    int exps = 0;
    bool afterAll = false;
    bool first = true;
    for (const Term& term : terms) {
        require(!afterAll);
        if (term.type == TERM_MODIFIER) {
            require(!term.modifier.value.empty());
            redirects += term.modifier.type == MODIFIER_REDIRECT;
            if (term.modifier.type == MODIFIER_EXP) {
                require(first);
                ++exps;
            }
        } else {
            const Directive& directive = term.directive;
            afterAll = directive.mechanism == MECHANISM_ALL;
            if (directive.mechanism == MECHANISM_IP4 || directive.mechanism == MECHANISM_IP6) {
                require(!directive.prefix.empty());
                try {
                    SpfMechanismIp(directive.argument, directive.prefix);
                } catch (const PermanentError&) {
                }
            }
        }
        first = false;
    }
    require(redirects <= 1 && exps <= 1);
}

// Every %{p written in the text becomes %{d.
std::string withoutValidation(std::string text)
{
    for (std::size_t at = text.find("%{"); at != std::string::npos; at = text.find("%{", at + 2)) {
        if (at + 2 < text.size() && (text[at + 2] == 'p' || text[at + 2] == 'P'))
            text[at + 2] = text[at + 2] == 'p' ? 'd' : 'D';
    }
    return text;
}

struct Context {
    Context()
        : resolver(localConfig(), net::DefaultSocketFactory::instance(), net::DefaultSelectFactory::instance()),
          validator(resolver, "mail.example.org", ip)
    {
    }

    // Were a question ever asked, it would go to the loopback address.
    static dns::DnsResolverConfig localConfig()
    {
        dns::DnsResolverConfig config;
        config.nameservers.assign(1, net::IpAddress::LOCALHOST);
        config.port = 9;
        return config;
    }

    const net::IpAddress ip{"192.0.2.3"};
    const net::EmailAddress sender{"strong-bad", "email.example"};
    const net::DomainName domain{"email.example"};
    const net::DomainName host{"receiver.example"};
    const net::DomainName helo{"mail.example.org"};
    dns::Resolver resolver;
    DomainValidator validator;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MAX_INPUT)
        return 0;
    static Context* const context = new Context();
    const std::string text(reinterpret_cast<const char*>(data), size);

    checkRecord(text);
    checkRecord("v=spf1 " + text);

    const MacroExpander expander(context->validator, context->ip, context->sender, context->domain, context->host,
                                 context->helo);
    const std::string macros = withoutValidation(text);
    try {
        require(expander.expand(macros, false).size() <= MacroExpander::MAX_DOMAIN_LENGTH);
    } catch (const PermanentError&) {
    }
    try {
        expander.expand(macros, true);
    } catch (const PermanentError&) {
    }
    return 0;
}
