// The base of every section grammar: "<name>" ... "</name>" with keyword
// lines and nested blocks in between. Given the tag name (any case, kept in
// lower case). parse() reads the whole block; a mismatch of the opening tag
// line is MatchFailed, so a caller may try another section, but once that
// line is read every failure of the body is hard (a missing closing tag is
// ParseFailed "keyword expected"). Derived sections implement parseCommand
// (called with the lower-case keyword, the stream just after it) and
// parseSubsection (called with the nested tag's lower-case name, the stream
// at its "<"); the base versions fail with "unknown command  `<keyword>'"
// and "unknown section  `<name>'".
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class section_shim : public io::input_shim {
public:
    explicit section_shim(const std::string& name);
    ~section_shim() override;

    void parse(io::InputStream& stream) const override;
    virtual void parseSubsection(const std::string& name, io::InputStream& stream) const;
    virtual void parseCommand(const std::string& keyword, io::InputStream& stream) const;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
