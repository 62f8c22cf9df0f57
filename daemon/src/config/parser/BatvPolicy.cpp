/*
 * Parses one BATV policy word into the target policy.
 */
#include "config/parser/BatvPolicy.h"

#include "config/parser/Words.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void batv_policy::parse(io::InputStream& stream) const
{
    // The target is reset first, so a rejected word leaves it enforced rather than holding an
    // earlier value.
    m_target = sorvane::policy::BATV_ENFORCED;
    const std::string word = readLetters(stream);
    if (word == "optional")
        m_target = sorvane::policy::BATV_OPTIONAL;
    else if (word != "enforced")
        throw io::MatchFailed("'optional' or 'enforced'", __FILE__, __LINE__);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
