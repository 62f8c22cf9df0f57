/*
 * Reads a HELO name by first trying a domain and, only when that fails, reading a single committed
 * keyword.
 */
#include "config/parser/HeloPassthrough.h"

#include "libconfig/Domain.h"
#include "libconfig/Keyword.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void helo_passthrough::parse(io::InputStream& stream) const
{
    namespace cs = tamrix::config::input_shims;
    // Both targets are reset before reading, so a failure leaves an empty name and a cleared flag.
    m_name.clear();
    m_passthrough = false;
    std::string text;
    // When a domain matches, as "mail.example.org" would, it is stored as written and the keyword
    // branch is skipped.
    if (io::tryparse(stream, cs::domain(text))) {
        m_name = text;
        return;
    }
    // The read is committed, so from here a wrong word is a hard failure rather than a mismatch a
    // caller could retry. The word is compared only with lower-case spellings.
    stream >> io::input_shims::commit(cs::keyword(text));
    if (text == "passthrough")
        m_passthrough = true;
    else if (text == "localhost")
        m_name = "localhost";
    else
        throw io::ParseFailed("domain name, 'localhost' or 'PASSTHROUGH'", __FILE__, __LINE__);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
