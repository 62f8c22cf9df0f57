/*
 * Reads one domain label and rejects it when it starts or ends with a hyphen.
 */
#include "libconfig/DomainPart.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void domain_part::parse(io::InputStream& stream) const
{
    std::string label;
    stream >> io::input_shims::sequence_of(label, "-A-Za-z0-9", 1, io::UNBOUNDED);
    // The sequence holds at least one character, so front and back exist. "-a" and "a-" fail,
    // while "a-b" passes.
    if (label.front() == '-' || label.back() == '-')
        throw io::MatchFailed("domain part", __FILE__, __LINE__);
    m_target = label;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
