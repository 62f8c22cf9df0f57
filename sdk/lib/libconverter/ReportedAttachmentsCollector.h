// Visitor of the result-tree walk: collects, in walk order, the MIME part
// nodes below the start node whose content is not a multipart container.
#pragma once

#include "libconverter/ConverterResult.h"

#include <vector>

namespace tamrix {
namespace converter {

class ReportedAttachmentsCollector {
public:
    explicit ReportedAttachmentsCollector(const ResultNode& start) : m_start(&start) {}

    int operator()(const ResultNode& node);

    const std::vector<const ResultNode*>& nodes() const { return m_nodes; }

private:
    const ResultNode* m_start;
    std::vector<const ResultNode*> m_nodes;
};

} // namespace converter
} // namespace tamrix
