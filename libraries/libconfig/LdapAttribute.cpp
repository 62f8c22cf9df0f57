/*
 * Readers for the LDAP attribute, search scope and search option parts of a configuration line.
 * Word choices go through keyword, so they arrive lower-cased and are compared with lower-case
 * text. Optional tails are tried from a saved position and rewound on MatchFailed, which leaves
 * the unread rest for the next reader.
 */
#include "libconfig/LdapAttribute.h"

#include "libbase/Ascii.h"
#include "libconfig/Keyword.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Transaction.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

void ldap_attribute_name::parse(io::InputStream& stream) const
{
    m_target.clear();
    // The first character must be a letter. After it, letters, digits and "-" are taken with their
    // case kept, unlike keyword.
    if (!base::ascii::isAlpha(stream.peek()))
        throw io::MatchFailed("Alpha", __FILE__, __LINE__);
    for (int c = stream.peek(); base::ascii::isAlnum(c) || c == '-'; c = stream.peek())
        m_target += static_cast<char>(stream.get());
}

void ldap_attribute_type::parse(io::InputStream& stream) const
{
    std::string word;
    stream >> keyword(word);
    if (word == "text")
        m_target = 0;
    else if (word == "binary")
        m_target = 1;
    else
        throw io::MatchFailed("'Text' | 'Binary'", __FILE__, __LINE__);
}

void ldap_attribute::parse(io::InputStream& stream) const
{
    m_name.clear();
    m_type = 0;
    const shims::optional blanks(ws);
    stream >> blanks >> ldap_attribute_name(m_name);
    // This is the position just after the name. If the colon part does not complete, rewinding
    // here leaves its blanks and colon unread, keeps the name and leaves the type at 0.
    const std::int64_t start = stream.tell();
    std::int32_t type = 0;
    try {
        stream >> blanks >> shims::literal(":") >> blanks >> ldap_attribute_type(type);
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        return;
    }
    // The type reaches the target only after the whole colon part has been read.
    m_type = type;
}

void ldap_search_scope::parse(io::InputStream& stream) const
{
    std::string word;
    stream >> shims::optional(ws) >> shims::caseliteral("Scope") >> ws >> keyword(word);
    static const char* const SCOPES[] = {"base", "onelevel", "subtree", "children"};
    // The index in SCOPES is the stored value: "subtree" is found at 2.
    for (std::int32_t scope = 0; scope < 4; ++scope) {
        if (word == SCOPES[scope]) {
            m_target = scope;
            return;
        }
    }
    throw io::MatchFailed("Scope", __FILE__, __LINE__);
}

void ldap_search_options::parse(io::InputStream& stream) const
{
    stream >> shims::optional(ws) >> transaction<quoted_string, std::string>(m_base);
    const std::int64_t start = stream.tell();
    try {
        stream >> ws >> shims::caseliteral("Filter") >> ws;
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        return;
    }
    stream >> transaction<quoted_string, std::string>(m_filter);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
