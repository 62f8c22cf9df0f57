// A configuration keyword: one or more ASCII letters, digits or "-", "/",
// "<", ">", stored in lower case into the cleared target. None is
// MatchFailed "keyword". Local files only: the keyword has no length bound.
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class keyword : public io::input_shim {
public:
    explicit keyword(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

    static bool isKeywordChar(int c);

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
