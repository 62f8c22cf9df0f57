// The common loop of the list blocks (<addresses>, <domains>, <sources>):
// given a stream just after the block's opening tag line, reads one value
// per line up to and including the closing tag line. Blank and comment lines
// are skipped by the line ends. Failures are hard: the end of input before
// the closing tag and another block's closing tag fail as in open_section;
// another tag is "invalid keyword `<tag>' inside <name> opened at line
// <n>"; a bad value line is "<value description>: <inner text>"; text
// after the closing tag is "<closing description>: newline expected".
// Derived blocks read and store one value with its line end in readLine.
#pragma once

#include "libconfig/OpenSection.h"
#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class block_body : public io::input_shim {
public:
    ~block_body() override;
    void parse(io::InputStream& stream) const override;

    // Reads one value and the end of its line, then stores the value.
    virtual void readLine(io::InputStream& stream) const = 0;

protected:
    // name: the tag's name in lower case ("addresses"); the descriptions as
    // they appear in messages ("</Addresses>", "parsing of e-mail
    // addresses"); openedAt: the line of the opening tag.
    block_body(const std::string& name, const std::string& closeDescription, const std::string& valueDescription,
               unsigned int openedAt);

private:
    tamrix::config::input_shims::open_section m_open;
    std::string m_closeDescription;
    std::string m_valueDescription;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
