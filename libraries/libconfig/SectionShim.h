// The base of every section grammar: "<name>" ... "</name>" with keyword
// lines and nested blocks in between. Given the tag name (any case, kept in
// lower case). parse() reads the whole block; a mismatch of the opening tag
// line is MatchFailed, so a caller may try another section, but once that
// line is read every failure of the body is hard (a missing closing tag is
// ParseFailed "<name> opened at line <n> is not closed", and the closing tag
// of another section "closing tag `</other>' does not match <name> opened
// at line <n>"). Derived sections implement parseCommand (called with the
// lower-case keyword, the stream just after it) and parseSubsection (called with the nested tag's
// lower-case name, the stream at its "<"); the base versions fail with
// "unknown command  `<keyword>'" and "unknown section  `<name>' inside
// <section> opened at line <n>" (a nested tag that no section knows may be
// the next section after a forgotten closing tag).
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
    // "<name> opened at line <n>", for the errors that a missing closing tag
    // causes.
    std::string opening() const;

    std::string m_name;
    // The line of the opening tag of the block being read.
    mutable unsigned int m_opened = 0;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
