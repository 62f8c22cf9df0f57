// A user and group to run as: "user", "user:group" or ":group", names of
// "-A-Za-z0-9"; both targets are cleared first. A missing name is the hard
// ParseFailed "user ID expected" or "group ID expected".
#pragma once

#include "libio/InputShim.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class userid : public io::input_shim {
public:
    userid(std::string& user, std::string& group) : m_user(user), m_group(group) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_user;
    std::string& m_group;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
