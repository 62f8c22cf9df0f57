/*
 * Scores result nodes to pick the part a reader would display, probing the first bytes of each
 * part's text to tell empty parts apart.
 */
#include "libconverter/IsDisplayEntity.h"

#include "libbase/StringTools.h"
#include "libconverter/DeviceBuffer.h"
#include "libconverter/ResultQueries.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace converter {

namespace {

// A few bytes tell whether a part shows anything.
const std::uint64_t EMPTINESS_PROBE = 8;

// Reads at most EMPTINESS_PROBE bytes of the part's text as the rules see it; no byte taken in
// means the part shows nothing.
bool showsNothing(const ResultNode& node)
{
    DeviceBuffer probe(EMPTINESS_PROBE);
    return extractHtml(probe, node) == 0;
}

const int HTML_SCORE = 6;

} // namespace

int IsDisplayEntity::operator()(const ResultNode& node)
{
    const ConverterResult& result = *node.value();
    if (result.converterType() != m_kind)
        return sdkbase::VISIT_CONTINUE;
    const std::string type = base::lowercase(getEntityContentType(result));
    int score = 0;
    // Example: a non-empty HTML part scores 6 and an empty one 5, so even an empty HTML part beats
    // any plain text (4 or 3).
    if (type == "text/html")
        score = showsNothing(node) ? HTML_SCORE - 1 : HTML_SCORE;
    else if (type == "text/plain")
        score = showsNothing(node) ? 3 : 4;
    else if (!base::startsWithNoCase(type, "multipart/"))
        score = showsNothing(node) ? 1 : 2;
    // Strictly greater, so an earlier node keeps its place over later ties.
    if (score > m_score) {
        m_score = score;
        m_node = &node;
    }
    if (score == HTML_SCORE)
        return sdkbase::VISIT_STOP;
    return base::startsWithNoCase(type, "message/") ? sdkbase::VISIT_SKIP_CHILDREN : sdkbase::VISIT_CONTINUE;
}

const ResultNode& IsDisplayEntity::node() const
{
    TAMRIX_ASSERT(m_node != 0);
    return *m_node;
}

} // namespace converter
} // namespace tamrix
