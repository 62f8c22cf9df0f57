/*
 * Value grammars for spam-engine lines, each run inside committed so that a mismatch after reading
 * has begun is a hard failure. socksproxy adds two optional named parts after the address, each
 * rewound when its word is missing.
 */
#include "libconfig/SpamEngineValues.h"

#include "libconfig/Committed.h"
#include "libconfig/HostPort.h"
#include "libconfig/IpMask.h"
#include "libconfig/Mailtype.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

namespace {

// Blanks, the word and, committed, blanks and a quoted value; nothing read
// when the word does not stand there.
void optionalPart(io::InputStream& stream, const char* word, std::string& value)
{
    // Rewinding to here lets the whole part, leading blanks included, stay unread when the word is
    // absent.
    const std::int64_t start = stream.tell();
    try {
        stream >> ws >> shims::caseliteral(word);
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        return;
    }
    stream >> ws >> quoted_string(value);
}

} // namespace

void handleas::parse(io::InputStream& stream) const
{
    const base::MailType none(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
    m_first = none;
    m_second = none;
    committed([&] { stream >> mailtype(m_first) >> ws >> mailtype(m_second); });
}

void socksproxy::parse(io::InputStream& stream) const
{
    m_host.clear();
    m_port = 0;
    m_user.clear();
    m_password.clear();
    committed([&] {
        stream >> host_port(m_host, m_port, m_versions);
        // The order is fixed: a password part followed by a user part leaves the user part unread.
        optionalPart(stream, "user", m_user);
        optionalPart(stream, "password", m_password);
    });
}

void source_scope::parse(io::InputStream& stream) const
{
    committed([&] { stream >> ip_mask(m_target, m_versions); });
    if (m_target.covers(net::IpAddress::ANY))
        throw io::ParseFailed("Non-match-all mask/address", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
