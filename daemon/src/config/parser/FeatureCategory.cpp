/*
 * Maps one word of letters to a policy::Feature and leaves the target unchanged when the word is
 * not one of the five.
 */
#include "config/parser/FeatureCategory.h"

#include "config/parser/Words.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void feature_category::parse(io::InputStream& stream) const
{
    const std::string word = readLetters(stream);
    // The word is compared only with lower-case spellings, and "hvs" stores FEATURE_HI. A word
    // that only starts with a known one, such as "spamx", is read whole, matches nothing and
    // reaches the MatchFailed below.
    if (word == "spam")
        m_target = sorvane::policy::FEATURE_SPAM;
    else if (word == "virus")
        m_target = sorvane::policy::FEATURE_VIRUS;
    else if (word == "outbreak")
        m_target = sorvane::policy::FEATURE_OUTBREAK;
    else if (word == "freezing")
        m_target = sorvane::policy::FEATURE_FREEZING;
    else if (word == "hvs")
        m_target = sorvane::policy::FEATURE_HI;
    else
        throw io::MatchFailed("'spam', 'virus', 'outbreak', 'hvs' or 'freezing'", __FILE__,
                              __LINE__);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
