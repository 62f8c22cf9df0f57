/*
 * Expansion first parses the term argument or explanation with the macro grammar to collect its
 * macros. It then rewrites the text in one pass from left to right and computes each distinct
 * macro's value at most once per call. value() maps a macro type to its source string and
 * processMacro() applies the transformers. In domain mode the result is shortened from the left to
 * 253 characters.
 */
#include "libspf/MacroExpander.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libbase/Timestamp.h"
#include "libcodec/Codec.h"
#include "libcodec/PercentEncoder.h"
#include "libdebug/Assert.h"
#include "libdns/Shims.h"
#include "libio/IoException.h"
#include "libspf/DomainValidator.h"
#include "libspf/Exceptions.h"
#include "libspf/SpfShims.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace spf {

namespace {

const std::size_t CODEC_BLOCK_SIZE = 128;
const char HEX_DIGITS[] = "0123456789abcdef";

std::string urlEscape(const std::string& text)
{
    codec::PercentEncoder encoder;
    return codec::convert(encoder, text, CODEC_BLOCK_SIZE);
}

// The IPv6 address as 32 dot-separated half-bytes, high half first.
std::string nibbles(const net::IpAddress& ip)
{
    std::string text;
    const unsigned char* bytes = ip.data();
    // Expects 16 address bytes; value() calls it only for a client that is not IPv4. For example,
    // the byte 0x20 gives "2.0", so 2001:db8:: starts "2.0.0.1.0.d.b.8".
    for (std::size_t i = 0; i < 16; ++i) {
        if (i != 0)
            text.push_back('.');
        text.push_back(HEX_DIGITS[bytes[i] >> 4]);
        text.push_back('.');
        text.push_back(HEX_DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

// The text of the macro that starts at a "%" of a text the grammar read.
std::string macroText(const std::string& text, std::size_t at, std::size_t end)
{
    // A braced macro runs from the "%" to the first "}" after it, so "%{ir}x" gives "%{ir}" (close
    // 4 - at 0 + 1 = 5 characters); with no "}" the rest of the text is taken. Any other macro is
    // two characters, such as "%%" or "%_".
    if (at + 1 < end && text[at + 1] == '{') {
        const std::size_t close = text.find('}', at);
        return text.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
    }
    return text.substr(at, 2);
}

} // namespace

MacroExpander::MacroExpander(DomainValidator& validator, const net::IpAddress& ip, const net::EmailAddress& sender,
                             const net::DomainName& domain, const net::DomainName& hostDomain,
                             const net::DomainName& heloName)
    : m_validator(validator),
      m_ip(ip),
      m_sender(sender),
      m_domain(domain),
      m_hostDomain(hostDomain),
      m_heloName(heloName)
{
}

std::string MacroExpander::expand(const std::string& text, bool explanation) const
{
    MacroMap macros;
    std::size_t read = 0;
    try {
        // The grammar records each macro it reads in macros, keyed by its text as written, and
        // returns how many characters it read.
        if (explanation)
            read = static_cast<std::size_t>(dns::parseText(text, shims::explain_string(macros)));
        else
            read = static_cast<std::size_t>(dns::parseText(text, shims::domain_spec(macros)));
    } catch (const io::ParseFailed&) {
        // Only the grammar's ParseFailed becomes a PermanentError; other exceptions pass through.
        throw PermanentError("error while parsing the parmeter of a SPF term", __FILE__, __LINE__);
    }

    // One pass over the text as written: every "%" in the part the grammar
    // read starts a macro of the map.
    std::map<std::string, std::string> values;
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < read;) {
        if (text[i] != '%') {
            result.push_back(text[i++]);
            continue;
        }
        const std::string key = macroText(text, i, read);
        const auto macro = macros.find(key);
        // A "%" whose text is not in the map is copied as a single plain character, and scanning
        // goes on after it.
        if (macro == macros.end()) {
            result.push_back(text[i++]);
            continue;
        }
        auto known = values.find(key);
        // A macro written twice calls value() only once per expansion, so the validator's DNS
        // lookups for "p" run once.
        if (known == values.end())
            known = values.emplace(key, value(macro->second)).first;
        result += known->second;
        // Skipping the whole macro text means the inserted value is never scanned again.
        i += key.size();
    }
    // Characters after the point where the grammar stopped are kept exactly as written.
    result.append(text, read, std::string::npos);

    if (!explanation) {
        // Each loop drops the leftmost label and its dot until the name is at most 253 characters;
        // an overlong result with no dot left fails.
        while (result.size() > MAX_DOMAIN_LENGTH) {
            const std::size_t dot = result.find('.');
            if (dot == std::string::npos)
                throw PermanentError("domain length of " + result + " exceeded 253 characters", __FILE__, __LINE__);
            result.erase(0, dot + 1);
        }
    }
    return result;
}

std::string MacroExpander::processMacro(const std::string& value, const Macro& macro) const
{
    // With no escaping, no reversal, no digit count and the default delimiter, the value is
    // returned untouched; splitting and joining would drop empty fields and trim them.
    if (!macro.urlEscape && !macro.transformers.reverse && macro.transformers.digits == 0 &&
        macro.delimiters == Macro::DEFAULT_DELIMITER)
        return value;
    std::vector<std::string> parts;
    // Empty fields are dropped and fields are trimmed, so "a..b" gives the parts "a" and "b".
    base::splitString(value, parts, macro.delimiters.c_str(), base::SKIP_EMPTY | base::TRIM_FIELDS);
    if (macro.transformers.reverse)
        std::reverse(parts.begin(), parts.end());
    // Keeps the rightmost parts. "a.b.c.d" with digits 2 gives "c.d", and with reverse as well it
    // gives "b.a". A count at least as large as the number of parts keeps them all.
    if (macro.transformers.digits != 0 && macro.transformers.digits < parts.size())
        parts.erase(parts.begin(), parts.end() - macro.transformers.digits);
    // Parts are always joined with the default delimiter, whatever delimiters split them.
    const std::string joined = base::join(parts.begin(), parts.end(), Macro::DEFAULT_DELIMITER);
    return macro.urlEscape ? urlEscape(joined) : joined;
}

std::string MacroExpander::value(const Macro& macro) const
{
    const bool v4 = m_ip.version() == net::IPV4;
    switch (macro.type) {
    case MACRO_SENDER:
        return processMacro(m_sender.toString(), macro);
    case MACRO_LOCALPART:
        return processMacro(m_sender.localpart(), macro);
    case MACRO_SENDER_DOMAIN:
        return processMacro(m_sender.domain(), macro);
    case MACRO_DOMAIN:
        return processMacro(m_domain.toString(), macro);
    case MACRO_IP:
        // For IPv6, "i" uses the dotted nibble form, so reversal and digits work on single
        // nibbles.
        return processMacro(v4 ? m_ip.toString() : nibbles(m_ip), macro);
    case MACRO_VALIDATED_DOMAIN:
        return processMacro(m_validator.validate(), macro);
    case MACRO_IP_VERSION:
        // This value and the timestamp, percent and space values ignore the transformers and
        // escaping.
        return v4 ? "in-addr" : "ip6";
    // For IPv6, "c" keeps the colon form: only reversal (splitting at ":" without dropping empty
    // groups) and escaping apply, and digits and delimiters are ignored.
    case MACRO_CLIENT_IP: {
        if (v4)
            return processMacro(m_ip.toString(), macro);
        std::string text = m_ip.toString();
        if (macro.transformers.reverse) {
            std::vector<std::string> parts;
            base::splitString(text, parts, ":", base::TRIM_FIELDS);
            std::reverse(parts.begin(), parts.end());
            text = base::join(parts.begin(), parts.end(), ":");
        }
        return macro.urlEscape ? urlEscape(text) : text;
    }
    case MACRO_HELO:
        return processMacro(m_heloName.toString(), macro);
    case MACRO_RECEIVER:
        return processMacro(m_hostDomain.toString(), macro);
    case MACRO_TIMESTAMP:
        return base::ftostr<double>(base::Timestamp::now().seconds(), 6, 0);
    case MACRO_PERCENT:
        return "%";
    case MACRO_SPACE:
        return " ";
    case MACRO_URL_SPACE:
        return "%20";
    }
    // Reached only for a type outside the cases above.
    TAMRIX_FAIL("invalid macro type %d", static_cast<int>(macro.type));
}

} // namespace spf
} // namespace tamrix
