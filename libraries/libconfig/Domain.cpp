/*
 * Reads a dotted domain into a string. It takes each label with its dot while a dot follows, then
 * leaves the last label for top_level_domain.
 */
#include "libconfig/Domain.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/DomainPart.h"
#include "libconfig/TopLevelDomain.h"

namespace tamrix {
namespace config {
namespace input_shims {

void domain::parse(io::InputStream& stream) const
{
    namespace shims = io::input_shims;
    m_target.clear();
    std::string label;
    stream >> domain_part(label) >> shims::literal(".");
    m_target = label + ".";
    const shims::literal dot(".");
    // For "mail.example.org", "mail." is read before the loop and "example." inside it. "org" has
    // no dot after it, so the stream rewinds to before "org" and reads it as the top-level domain.
    for (;;) {
        const std::int64_t start = stream.tell();
        try {
            stream >> domain_part(label) >> dot;
        } catch (const io::MatchFailed&) {
            stream.rewind(start);
            break;
        }
        m_target += label + ".";
    }
    std::string tld;
    stream >> top_level_domain(tld);
    // A digit or hyphen here means the label went on, as in "example.co2".
    const int c = stream.peek();
    if ((c >= '0' && c <= '9') || c == '-')
        throw io::MatchFailed("tld type", __FILE__, __LINE__);
    m_target += tld;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
