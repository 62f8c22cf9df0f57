// The value of one name line of a <messages> or <sections> block, entered
// into its catalogue before the line end is read: an unregistered name
// (base::UndefinedVariable from apply) or a bad text then fails while the
// stream still stands on that line, so the error names it and not the
// next one. catalogue_value reads the value shim, then runs apply.
// readTemplateLine reads a quoted text under the name as written, checks
// it as a %(name) template ("<syntaxError>: <reason>" otherwise, without
// the name in front) and hands it to set.
#pragma once

#include "libio/InputShim.h"

#include <functional>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class catalogue_value : public io::input_shim {
public:
    catalogue_value(const io::input_shim& value, std::function<void()> apply);
    // The value shim is kept by reference and read in parse(): a temporary
    // one would be gone by then.
    catalogue_value(const io::input_shim&& value, std::function<void()> apply) = delete;
    void parse(io::InputStream& stream) const override;

private:
    const io::input_shim& m_value;
    std::function<void()> m_apply;
};

void readTemplateLine(io::InputStream& stream, const std::string& word, const std::string& syntaxError,
                      const std::function<void(const std::string&)>& set);

} // namespace input_shims
} // namespace config
} // namespace tamrix
