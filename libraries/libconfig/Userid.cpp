/*
 * Splits a value into a user and a group at a colon, either name being optional, and reads both
 * names with the same helper.
 */
#include "libconfig/Userid.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace {

void readName(io::InputStream& stream, std::string& name, const char* what)
{
    try {
        stream >> io::input_shims::sequence_of(name, "-A-Za-z0-9", 1, io::UNBOUNDED);
    } catch (const io::MatchFailed&) {
        // Turns the mismatch into a hard ParseFailed that names the missing ID.
        throw io::ParseFailed(std::string(what) + " expected", __FILE__, __LINE__);
    }
}

} // namespace

void userid::parse(io::InputStream& stream) const
{
    m_user.clear();
    m_group.clear();
    // A leading ":" skips the user, which gives ":group". An empty value is read as a user name
    // and fails with "user ID expected".
    if (stream.peek() != ':')
        readName(stream, m_user, "user ID");
    // A trailing "user:" with nothing after it fails with "group ID expected".
    if (stream.peek() == ':') {
        stream.get();
        readName(stream, m_group, "group ID");
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
