// Visitor of the result-tree walk: gathers the links of every node into one
// set (one link per text, the first type met), all of them with an empty
// filter, else those whose text contains the filter.
#pragma once

#include "libconverter/ConverterResult.h"

#include <string>

namespace tamrix {
namespace converter {

class LinkAggregator {
public:
    explicit LinkAggregator(const std::string& filter = std::string()) : m_filter(filter) {}

    int operator()(const ResultNode& node);

    const links::LinkSet& links() const { return m_links; }

private:
    std::string m_filter;
    links::LinkSet m_links;
};

} // namespace converter
} // namespace tamrix
