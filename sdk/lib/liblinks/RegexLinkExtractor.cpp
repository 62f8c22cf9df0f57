/*
 * Alternates two searches: the mark regex over the whole buffer from start, then the link regex
 * from the window start up to the mark. Start moves past each taken link or mark, so every pass
 * goes forward. The search ends once limit() new links are in, when no mark remains, or when start
 * reaches the buffer's end.
 */
#include "liblinks/RegexLinkExtractor.h"

#include "libbase/Ascii.h"

#include <algorithm>

namespace tamrix {
namespace links {

RegexLinkExtractor::RegexLinkExtractor(svproto::UriType type, const sdkbase::DynamicVariableContainer& variables,
                                       const base::Regex& mark, unsigned long before, unsigned long after,
                                       const base::Regex& link)
    : LinkExtractor(type, variables), m_mark(mark), m_link(link), m_windowBefore(before), m_windowAfter(after)
{
}

RegexLinkExtractor::~RegexLinkExtractor() = default;

void RegexLinkExtractor::addCleanup(const base::Regex& regex, const std::string& replacement)
{
    // The replacement is checked before it is stored, so a rejected cleanup never joins
    // m_cleanups.
    regex.checkSubstitution(replacement);
    m_cleanups.emplace_back(regex, replacement);
}

void RegexLinkExtractor::search(const void* data, unsigned long size, LinkSet& links) const
{
    if (size == 0)
        return;
    const char* const bytes = static_cast<const char*>(data);
    std::uint32_t added = 0;
    unsigned long start = 0;
    base::Regex::Matches matches;
    for (;;) {
        // Only links that were new to the set count, and a limit of 0 returns before any match.
        if (added >= limit())
            return;
        // The whole buffer is the subject, so that look-behind sees the bytes
        // before start.
        if (!m_mark.match(bytes, size, start, &matches))
            return;
        const unsigned long mark = matches[0].begin();
        // The window start is the later of start and mark minus windowBefore. For a mark at 10
        // with windowBefore 3, start moves from 0 to 7; with windowBefore 50 it stays at 0.
        if (mark > m_windowBefore && mark - m_windowBefore > start)
            start = mark - m_windowBefore;
        // The window end is clamped to the buffer: a mark at 0 with windowAfter 4 in a 9-byte
        // buffer ends the subject at 4.
        const unsigned long windowEnd = mark + std::min(m_windowAfter, size - mark);
        while (start <= mark) {
            if (!m_link.match(bytes, windowEnd, start, &matches)) {
                start = mark + 1;
                break;
            }
            const unsigned long begin = matches[0].begin();
            const unsigned long end = matches[0].end();
            if (begin <= mark && mark < end) {
                std::string text(bytes + begin, end - begin);
                for (const auto& cleanup : m_cleanups)
                    cleanup.first.replace(text, cleanup.second, base::REPLACE_ALL);
                if (links.insert(svproto::Uri(type(), finish(text))).second)
                    ++added;
                // Resuming after the link means a mark inside it is never searched for again.
                start = end;
            } else {
                // A link ending at or before the mark is passed over from its
                // second byte on; one beginning after the mark ends this mark.
                start = std::min(begin, mark) + 1;
            }
        }
        if (start >= size)
            return;
    }
}

std::string RegexLinkExtractor::finish(const std::string& text) const
{
    std::string result(text);
    // find returns npos when there is no slash, so min gives the size and the whole text is
    // lower-cased.
    const std::size_t slash = std::min(result.find('/'), result.size());
    for (std::size_t i = 0; i < slash; ++i)
        result[i] = base::ascii::toLower(result[i]);
    return result;
}

} // namespace links
} // namespace tamrix
