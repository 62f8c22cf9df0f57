/*
 * Matches a node whose stored result has the kind given at construction.
 */
#include "libconverter/HasConverter.h"

namespace tamrix {
namespace converter {

bool HasConverter::operator()(const ResultNode& node) const
{
    return node.value()->converterType() == m_kind;
}

} // namespace converter
} // namespace tamrix
