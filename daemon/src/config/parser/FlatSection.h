// What the sections without subsections (<snmp>, <freezing>) do with a
// line they do not know: a subsection line or another keyword is
// ParseFailed "bad directive `<word>'"; a closing tag followed by more than
// blanks or a comment is the line end's failure under the tag's name.
#pragma once

#include <string>

namespace tamrix {
namespace io {
class InputStream;
}
namespace sorvane {
namespace config {
namespace parser {

[[noreturn]] void refuseSubsection(const std::string& name);
// sectionName in lower case; closeName is the tag as the error shows it.
[[noreturn]] void refuseCommand(const std::string& keyword, const std::string& sectionName,
                                const std::string& closeName, io::InputStream& stream);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
