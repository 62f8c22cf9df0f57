// Visitor of the result-tree walk: collects, in walk order, the MIME ids of
// the nodes of another kind than the given one that found a dangerous
// iframe (DANGEROUS_IFRAME above 0).
#pragma once

#include "libconverter/ConverterResult.h"

#include <string>
#include <vector>

namespace tamrix {
namespace converter {

class IframeCount {
public:
    explicit IframeCount(ConverterType kind) : m_kind(kind) {}

    int operator()(const ResultNode& node);

    const std::vector<std::string>& mimeIds() const { return m_mimeIds; }

private:
    ConverterType m_kind;
    std::vector<std::string> m_mimeIds;
};

} // namespace converter
} // namespace tamrix
