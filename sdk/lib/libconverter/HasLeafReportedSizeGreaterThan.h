// Predicate of the result-tree walk: a leaf node larger than a limit, by its
// REPORTED_SIZE when it has one (both taken as signed 32-bit numbers), else
// by any of its buffers' sizes. A node with children never matches.
#pragma once

#include "libconverter/ConverterResult.h"

#include <cstdint>

namespace tamrix {
namespace converter {

class HasLeafReportedSizeGreaterThan {
public:
    explicit HasLeafReportedSizeGreaterThan(std::uint64_t limit) : m_limit(limit) {}

    bool operator()(const ResultNode& node) const;

private:
    std::uint64_t m_limit;
};

} // namespace converter
} // namespace tamrix
