// The description of one command-line option: its help text and the names
// of the values it takes (none, one or two), each shown in the help as
// "<NAME>". Plain value; nothing fails but memory.
#pragma once

#include <string>
#include <vector>

namespace tamrix {
namespace util {

class OptionHelp {
public:
    OptionHelp(const char* text);
    OptionHelp(const std::string& text);
    OptionHelp(const std::string& text, const std::string& parameter);
    OptionHelp(const std::string& text, const std::string& first, const std::string& second);

    const std::string& help() const { return m_help; }
    const std::vector<std::string>& parameters() const { return m_parameters; }

private:
    std::string m_help;
    std::vector<std::string> m_parameters;
};

} // namespace util
} // namespace tamrix
