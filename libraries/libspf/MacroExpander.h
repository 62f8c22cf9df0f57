// Expands the macros of an SPF term argument (domain mode) or of an
// explanation text (explanation mode) for one evaluation: the text is read
// with the macro-string grammar, and each macro written in it is replaced
// by its value in one pass from left to right; an inserted value is never
// read again, so a value that spells a macro stays as it is. Values go
// through the macro's transformers (split at the delimiters, reverse, keep
// the right-hand parts, join with "."), and an upper-case letter
// URL-escapes them. In domain mode a result longer than 253 characters
// loses labels from the left until it fits. In explanation mode the text
// after the first character the grammar cannot read stays as written.
//
// Given references to the validator (for "p"), the client address, the
// sender, the evaluated domain, the receiving host's domain and the HELO
// name, which must outlive the expander and every copy of it. Failures:
// PermanentError "error while parsing the parmeter of a SPF term" for a
// text the grammar refuses, PermanentError "domain length of <name>
// exceeded 253 characters" for a name that cannot be cut down; the
// validator's failures pass. Immutable; the validator it calls is not
// locked.
#pragma once

#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libspf/SyntaxTree.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace spf {

class DomainValidator;

class MacroExpander {
public:
    // The longest name a domain-spec may expand to.
    static constexpr std::size_t MAX_DOMAIN_LENGTH = 253;

    MacroExpander(DomainValidator& validator, const net::IpAddress& ip, const net::EmailAddress& sender,
                  const net::DomainName& domain, const net::DomainName& hostDomain,
                  const net::DomainName& heloName);

    std::string expand(const std::string& text, bool explanation) const;
    // The value after the macro's transformers, delimiters and escaping.
    std::string processMacro(const std::string& value, const Macro& macro) const;

private:
    std::string value(const Macro& macro) const;

    DomainValidator& m_validator;
    const net::IpAddress& m_ip;
    const net::EmailAddress& m_sender;
    const net::DomainName& m_domain;
    const net::DomainName& m_hostDomain;
    const net::DomainName& m_heloName;
};

} // namespace spf
} // namespace tamrix
