// Visitor of the result-tree walk that chooses the part a mail reader would
// display: among the nodes of the given kind it scores HTML above plain
// text above anything else, a part with visible content above an empty
// one, and multipart containers 0; the first node of the best score wins.
// The walk stops at the first non-empty HTML part and does not enter
// message/ parts, so an encapsulated mail's parts are never chosen. Reading
// node() while none was chosen is the assertion failure "m_node != 0".
#pragma once

#include "libconverter/ConverterResult.h"

namespace tamrix {
namespace converter {

class IsDisplayEntity {
public:
    explicit IsDisplayEntity(ConverterType kind) : m_kind(kind), m_score(0), m_node(nullptr) {}

    int operator()(const ResultNode& node);

    int score() const { return m_score; }
    const ResultNode& node() const;

private:
    ConverterType m_kind;
    int m_score;
    const ResultNode* m_node;
};

} // namespace converter
} // namespace tamrix
