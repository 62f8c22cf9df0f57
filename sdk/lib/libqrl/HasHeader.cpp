/*
 * Checks the mail's top-level MIME entity for a header field of the given name. A root that is not
 * a MIME result never has one, and tryIt reports compute's verdict.
 */
#include "libqrl/HasHeader.h"

#include "libio/OutputStream.h"
#include "libmime/Entity.h"

namespace tamrix {
namespace qrl {

HasHeader::HasHeader(const std::string& name) : m_name(name) {}

HasHeader::~HasHeader() = default;

bool HasHeader::compute(const converter::ResultTree& tree) const
{
    const converter::ConverterResult& root = *tree.root().value();
    // The converter type is tested first, so entity() is read only on a MIME root.
    return root.converterType() == converter::CONVERTER_MIME && root.entity().header().has(m_name);
}

bool HasHeader::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const bool verdict = compute(tree);
    stream << meaning() << " -> " << verdict << "\n";
    return verdict;
}

std::string HasHeader::meaning() const
{
    return "has header '" + m_name + "'";
}

} // namespace qrl
} // namespace tamrix
