/*
 * Reads a feature line into locals and stores both targets together only after the word, the
 * blanks and the boolean were all read.
 */
#include "config/parser/Feature.h"

#include "config/parser/FeatureCategory.h"
#include "libconfig/Boolean.h"
#include "libconfig/Whitespace.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void feature::parse(io::InputStream& stream) const
{
    // The flag is reset before reading, so after any failure it reads false while the category
    // keeps its earlier value.
    m_enabled = false;
    sorvane::policy::Feature category = sorvane::policy::FEATURE_SPAM;
    bool enabled = false;
    try {
        stream >> feature_category(category) >> tamrix::config::input_shims::ws
               >> tamrix::config::input_shims::boolean(enabled);
    } catch (const io::MatchFailed&) {
        // Only a mismatch becomes "feature"; any other exception from the stream passes through
        // unchanged.
        throw io::ParseFailed("feature", __FILE__, __LINE__);
    }
    m_target = category;
    m_enabled = enabled;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
