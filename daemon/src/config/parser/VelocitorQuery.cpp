/*
 * Parses a query line's value: the query kind word, white space, and a boolean. The word is looked
 * up case-insensitively in a fixed table of names and packet ids, and the result is written
 * through references to the caller's variables.
 */
#include "config/parser/VelocitorQuery.h"

#include "libbase/Ascii.h"
#include "libconfig/Boolean.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

namespace kinds = sorvane::velocitor::queries;

// Pairs the lower-case word of a query kind with its packet id.
struct QueryKindName {
    const char* word;
    kinds::PacketId id;
};

// Searched in order by parse; the first equal word wins.
const QueryKindName QUERY_KIND_NAMES[] = {
    {"localdomains", kinds::LOCAL_DOMAIN}, {"recipients", kinds::RECIPIENT},
    {"blacklists", kinds::BLACKLIST},      {"batv", kinds::BATV_POLICY},
    {"tlspolicy", kinds::TLS_POLICY},      {"certificates", kinds::CERTIFICATE},
    {"features", kinds::FEATURE},          {"mailactions", kinds::MAIL_ACTION},
    {"ipblock", kinds::IP_BLOCK},
};

// The word is read bounded: a query kind is a short name.
const std::size_t MAX_QUERY_WORD = 64;

} // namespace

void velocitor_query::parse(io::InputStream& stream) const
{
    namespace shims = io::input_shims;
    std::string word;
    try {
        // Between 1 and MAX_QUERY_WORD letters or digits are read. A mismatch is turned into a
        // hard ParseFailed, so no other alternative is tried.
        stream >> shims::sequence_of(word, "a-zA-Z0-9", 1, MAX_QUERY_WORD);
    } catch (const io::MatchFailed&) {
        throw io::ParseFailed("Velocitor query expected", __FILE__, __LINE__);
    }
    // m_enabled is written here, before the word is checked, so it is already set when the word
    // turns out to be unknown.
    stream >> shims::commit(tamrix::config::input_shims::ws)
           >> shims::commit(tamrix::config::input_shims::boolean(m_enabled));
    // The word is lowered so that "Recipients" and "RECIPIENTS" match the table's "recipients".
    word = base::ascii::lowercase(word);
    for (const QueryKindName& kind : QUERY_KIND_NAMES) {
        if (word == kind.word) {
            m_target = kind.id;
            return;
        }
    }
    // No entry matched, so m_target is left unchanged.
    throw io::ParseFailed("Velocitor query type", __FILE__, __LINE__);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
