/*
 * Holds when header.has finds a field named m_name; the name is stored exactly as given.
 */
#include "libsender/HasHeader.h"

#include "libmime/Header.h"

namespace tamrix {
namespace sender {

HasHeader::HasHeader(const std::string& name) : m_name(name) {}

bool HasHeader::compute(const mime::Header& header) const
{
    return header.has(m_name);
}

} // namespace sender
} // namespace tamrix
