#include "config/parser/FlatSection.h"

#include "libconfig/EndOfLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void refuseSubsection(const std::string& name)
{
    throw io::ParseFailed("bad directive `<" + name + ">'", __FILE__, __LINE__);
}

void refuseCommand(const std::string& keyword, const std::string& sectionName, const std::string& closeName,
                   io::InputStream& stream)
{
    namespace shims = io::input_shims;
    if (keyword == "</" + sectionName + ">") {
        // A closing tag with a clean line end ended the section before here.
        stream >> shims::verbose(shims::commit(tamrix::config::input_shims::eol), closeName);
    }
    throw io::ParseFailed("bad directive `" + keyword + "'", __FILE__, __LINE__);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
