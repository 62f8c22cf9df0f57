// Runs the policy value grammars over arbitrary text: the first byte picks
// the grammar, the rest is its input. Parse failures are expected; anything
// else (a crash, an unexpected exception) is a fault. A "deliverto" text
// that the address type refuses fails with its invalid-argument error; a
// choice that must look back further than the stream keeps fails with
// RewindFailed.
#include "config/parser/BatvDomain.h"
#include "config/parser/BatvPolicy.h"
#include "config/parser/EmailAddress.h"
#include "config/parser/EmailAddressWildcard.h"
#include "config/parser/EmailAddressWildcardScope.h"
#include "config/parser/EncryptionMode.h"
#include "config/parser/Feature.h"
#include "config/parser/FeatureCategory.h"
#include "config/parser/Mailaction.h"
#include "config/parser/HeloPassthrough.h"
#include "config/parser/MaxFreezingTime.h"
#include "config/parser/Score.h"
#include "config/parser/TimeScope.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
namespace parser = tamrix::sorvane::config::parser;
namespace policy = tamrix::sorvane::policy;
namespace common = tamrix::sorvane::common;

namespace {

// True when the text holds a CR or an LF; used to check that parsed wildcard parts never carry a
// line end.
bool hasLineEnd(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a byte there is no grammar selector, so nothing is parsed.
    if (size == 0)
        return 0;
    // The selector byte is left out; a one-byte input parses an empty stream.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    // ParseFailed, RewindFailed and InvalidArgumentException are the expected failures; any other
    // exception leaves the function and counts as a finding.
    try {
        // The selector is taken modulo 13, so 25 gives 12 and falls to the default, the time scope
        // grammar.
        switch (data[0] % 13) {
        case 0: {
            // Starting from Deliver, an add-header action can only come from the parse, and its
            // value must then pass the grammar's own header-value check.
            policy::MailAction action = policy::Deliver();
            stream >> parser::mailaction(action);
            if (action.type() == policy::MAILACTION_ADD_HEADER &&
                !parser::mailaction::isValidHeaderValue(action.get<policy::AddHeader>().value))
                __builtin_trap();
            break;
        }
        case 1: {
            policy::Feature feature = policy::FEATURE_SPAM;
            bool enabled = false;
            stream >> parser::feature(feature, enabled);
            break;
        }
        case 2: {
            policy::Feature feature = policy::FEATURE_SPAM;
            stream >> parser::feature_category(feature);
            break;
        }
        case 3: {
            unsigned int value = 0;
            stream >> parser::score(value);
            // The score starts at 0, so a successful parse that yields 0 or leaves the value
            // untouched traps.
            if (value == 0)
                __builtin_trap();
            break;
        }
        case 4: {
            policy::BatvPolicy batv = policy::BATV_ENFORCED;
            stream >> parser::batv_policy(batv);
            break;
        }
        case 5: {
            common::Encryption encryption;
            stream >> parser::encryption_mode(encryption);
            // A successful parse must not leave the mode at ENCRYPTION_NONE.
            if (encryption.mode == common::ENCRYPTION_NONE)
                __builtin_trap();
            break;
        }
        case 6: {
            std::string name;
            bool passthrough = false;
            stream >> parser::helo_passthrough(name, passthrough);
            // Passthrough must be set exactly when no name came out: "name" gives passthrough
            // false, an empty name gives true.
            if (passthrough != name.empty())
                __builtin_trap();
            break;
        }
        case 7: {
            net::EmailAddress address;
            stream >> parser::emailaddress(address);
            // Local part and domain lengths are summed without the "@", and together may not pass
            // MAX_ADDRESS_LENGTH.
            if (address.localpart().size() + address.domain().size() > parser::emailaddress::MAX_ADDRESS_LENGTH)
                __builtin_trap();
            break;
        }
        case 8: {
            std::string localpart;
            std::string domain;
            stream >> parser::emailaddress_wildcard(localpart, domain);
            if (hasLineEnd(localpart) || hasLineEnd(domain))
                __builtin_trap();
            break;
        }
        case 9: {
            std::string l1, d1, l2, d2;
            // The scope holds two local-part and domain pairs, and none of the four parts may
            // carry a line end.
            stream >> parser::emailaddress_wildcard_scope(l1, d1, l2, d2);
            if (hasLineEnd(l1) || hasLineEnd(d1) || hasLineEnd(l2) || hasLineEnd(d2))
                __builtin_trap();
            break;
        }
        case 10: {
            base::Timeout day;
            base::Timeout night;
            stream >> parser::max_freezing_time(day, night);
            break;
        }
        case 11: {
            net::DomainName domain;
            base::BitFlags<net::DomainScopeFlags, 32> flags;
            policy::BatvPolicy batv = policy::BATV_ENFORCED;
            stream >> parser::batv_domain(domain, flags, batv);
            // A successful parse must give a non-empty domain and at least one scope flag.
            if (flags.empty() || domain.empty())
                __builtin_trap();
            break;
        }
        default: {
            base::TimeOfDay start(0, 0);
            base::TimeOfDay end(0, 0);
            stream >> parser::time_scope(start, end);
            // Both times start at 00:00, which passes, so this only tests the values the grammar
            // stored: hours 0 to 23, minutes 0 to 59.
            if (start.hour() > 23 || start.minute() > 59 || end.hour() > 23 || end.minute() > 59)
                __builtin_trap();
            break;
        }
        }
    } catch (const io::ParseFailed&) {
    } catch (const io::RewindFailed&) {
    } catch (const debug::InvalidArgumentException&) {
    }
    return 0;
}
