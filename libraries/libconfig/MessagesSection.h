// The <messages> and <sections> blocks of the logging section: after the
// opening tag line, one line per registered name with its new value, up to
// the closing tag; a name shared by several entries (one message at two
// levels) sets them all. <messages> takes a quoted text that must be a valid
// template ("Syntax error in log message: <reason>" otherwise); <sections>
// takes a log range. An unregistered name is ParseFailed "Undefined
// variable: <name>", the end of input before the closing tag "<messages>
// opened at line <n> is not closed". Values are read with value_line under the name as written.
#pragma once

#include "libio/InputShim.h"
#include "liblog/LogConfig.h"

#include <functional>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

// The loop of a block of name lines: optional blanks, "<name>" in any case
// and the line end; then, per line, blanks and a keyword, and read is given
// the keyword to read the rest of the line. "</name>" ends the block, its
// line end committed and described as closeName. The end of input before it
// and another block's closing tag fail as in open_section; an
// UndefinedVariable from read becomes a ParseFailed with its message.
void readBlock(io::InputStream& stream, const std::string& name, const std::string& closeName,
               const std::function<void(const std::string&)>& read);

class messages_section : public io::input_shim {
public:
    explicit messages_section(log::MessageCatalogue& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::MessageCatalogue& m_target;
};

class logsections_section : public io::input_shim {
public:
    explicit logsections_section(log::SectionCatalogue& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::SectionCatalogue& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
