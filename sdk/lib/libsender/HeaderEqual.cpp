/*
 * Collects every value of the named field and returns true at the first exact match. A header
 * without the field gives an empty list, and so false.
 */
#include "libsender/HeaderEqual.h"

#include "libmime/Header.h"

#include <vector>

namespace tamrix {
namespace sender {

HeaderEqual::HeaderEqual(const std::string& name, const std::string& value) : m_name(name), m_value(value) {}

bool HeaderEqual::compute(const mime::Header& header) const
{
    std::vector<std::string> values;
    header.all(m_name, values);
    for (const std::string& value : values)
        if (value == m_value)
            return true;
    return false;
}

} // namespace sender
} // namespace tamrix
