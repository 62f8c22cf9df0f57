// As EntityRegexMatch, over the part's text as the rules see it: for an
// HTML part the visible text its converter made.
#pragma once

#include "libqrl/EntityRegexMatch.h"

namespace tamrix {
namespace qrl {

class EntityTextRegexMatch : public EntityRegexMatch {
public:
    EntityTextRegexMatch(const base::Regex& regex, std::int32_t entity, std::uint64_t maxSize);
    ~EntityTextRegexMatch() override;

    std::string meaning() const override;
    void extractContent(converter::DeviceBuffer& buffer, const converter::ResultNode& node) const override;
};

} // namespace qrl
} // namespace tamrix
