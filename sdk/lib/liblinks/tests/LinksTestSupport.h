// Helpers of the link tests: link sets written as (type, text) lists, and
// tuning variables with a chosen per-call limit.
#pragma once

#include "liblinks/LinkExtractor.h"
#include "libsdkbase/DynamicVariables.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace links_test {

using Links = std::vector<std::pair<std::uint32_t, std::string>>;

constexpr std::uint32_t WEB = svproto::URI_TYPE_WEB;
constexpr std::uint32_t EMAIL = svproto::URI_TYPE_EMAIL;
constexpr std::uint32_t PHONE = svproto::URI_TYPE_PHONE;

inline Links listOf(const links::LinkSet& set)
{
    Links result;
    for (const svproto::Uri& uri : set)
        result.emplace_back(uri.type, uri.text);
    return result;
}

inline sdkbase::DynamicVariableContainer variablesWithLimit(int limit)
{
    sdkbase::DynamicVariableContainer variables;
    variables.set(sdkbase::DYNAMIC_MAX_LINKS_PER_EXTRACTOR, limit);
    return variables;
}

inline links::LinkSet searched(const links::LinkExtractor& extractor, const std::string& text)
{
    links::LinkSet set;
    extractor.search(text.data(), text.size(), set);
    return set;
}

} // namespace links_test
} // namespace tamrix
