// A mail type name of "-.A-Za-z1-9" that base::MailType knows (any case);
// the target is cleared (unknown) first. No character or an unknown name is
// MatchFailed "mail type".
#pragma once

#include "libio/InputShim.h"
#include "libbase/MailType.h"

namespace tamrix {
namespace config {
namespace input_shims {

class mailtype : public io::input_shim {
public:
    explicit mailtype(base::MailType& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    base::MailType& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
