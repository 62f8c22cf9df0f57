// One way of finding links in text: given a buffer of bytes and the link set
// of the part, adds every link it recognises, typed, to the set. A text
// already in the set stays with its first type and does not count as new.
// An extractor is built from the tuning variables, takes at most limit()
// new links per search call, is immutable afterwards and is shared
// read-only between scans; each search call has its own link set.
// Construction fails with base::UndefinedVariable when a tuning variable has
// neither value nor default; search fails as the subclass says.
#pragma once

#include "libbase/Virtual.h"
#include "liblinks/LinkTextLess.h"
#include "libsvproto/Uri.h"

#include <cstdint>

namespace tamrix {
namespace sdkbase {
class DynamicVariableContainer;
} // namespace sdkbase

namespace links {

class LinkExtractor : public base::Virtual {
public:
    // limit() from DYNAMIC_MAX_LINKS_PER_EXTRACTOR.
    LinkExtractor(svproto::UriType type, const sdkbase::DynamicVariableContainer& variables);
    ~LinkExtractor() override;

    svproto::UriType type() const { return m_type; }
    std::uint32_t limit() const { return m_limit; }

    virtual void search(const void* data, unsigned long size, LinkSet& links) const = 0;

private:
    const svproto::UriType m_type;
    const std::uint32_t m_limit;
};

} // namespace links
} // namespace tamrix
