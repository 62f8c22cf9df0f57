/*
 * Parses an encryption mode word in any case into the target's mode; for "verified" it also reads
 * an optional quoted parameter.
 */
#include "config/parser/EncryptionMode.h"

#include "libbase/Ascii.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void encryption_mode::parse(io::InputStream& stream) const
{
    namespace is = io::input_shims;
    namespace cs = tamrix::config::input_shims;
    std::string word;
    // This step is committed, so a value not starting with a letter is a hard failure. The letter
    // run has no length limit, so "optionalx" is read whole and rejected.
    stream >> is::commit(is::sequence_of(word, "A-Za-z", 1, io::UNBOUNDED));
    // The word is lowercased so that "Enforced" and "ENFORCED" both match.
    word = base::ascii::lowercase(word);
    if (word == "optional") {
        m_target.mode = common::ENCRYPTION_OPTIONAL;
    } else if (word == "enforced") {
        m_target.mode = common::ENCRYPTION_ENFORCED;
    } else if (word == "verified") {
        std::string parameter;
        // A missing parameter is not an error; "given" records whether white space and a quoted
        // string followed.
        const bool given = io::tryparse(stream, is::sequential(cs::ws, cs::quoted_string(parameter)));
        m_target.mode = common::ENCRYPTION_VERIFIED;
        // If no parameter is given, the target keeps its previous parameter instead of clearing
        // it.
        if (given)
            m_target.parameter = parameter;
    } else {
        // An unknown word throws MatchFailed and leaves the mode unchanged.
        throw io::MatchFailed("'optional', 'enforced' or 'verified'", __FILE__, __LINE__);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
