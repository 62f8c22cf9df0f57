/*
 * Reads a run of name characters and converts it with MailType::fromString. Both an empty run and
 * a name that fromString refuses with InvalidArgumentException become MatchFailed "mail type".
 */
#include "libconfig/Mailtype.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace config {
namespace input_shims {

void mailtype::parse(io::InputStream& stream) const
{
    // The target is cleared before reading, so after a failure it holds the unknown type rather
    // than an earlier value.
    m_target = base::MailType(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
    std::string name;
    try {
        stream >> io::input_shims::sequence_of(name, "-.A-Za-z1-9", 1, io::UNBOUNDED);
        m_target = base::MailType::fromString(name);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("mail type", __FILE__, __LINE__);
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("mail type", __FILE__, __LINE__);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
