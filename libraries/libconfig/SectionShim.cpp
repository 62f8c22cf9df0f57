#include "libconfig/SectionShim.h"

#include "libbase/Ascii.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/Section.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

section_shim::section_shim(const std::string& name) : m_name(base::ascii::lowercase(name))
{
}

section_shim::~section_shim() = default;

void section_shim::parse(io::InputStream& stream) const
{
    const shims::optional blanks(ws);
    stream >> blanks >> shims::caseliteral("<" + m_name + ">") >> eol;

    const shims::caseliteral closeTag("</" + m_name + ">");
    const shims::sequential close(closeTag, eol);
    try {
        for (;;) {
            stream >> blanks;
            if (io::tryparse(stream, close))
                return;
            std::string name;
            if (io::peek(stream, section(name))) {
                parseSubsection(name, stream);
                continue;
            }
            std::string word;
            stream >> keyword(word);
            parseCommand(word, stream);
        }
    } catch (const io::MatchFailed& e) {
        // Past the opening tag line the block is this section's: no other
        // alternative may be tried over it.
        throw io::ParseFailed(e.message(), e.file(), e.line());
    }
}

void section_shim::parseSubsection(const std::string& name, io::InputStream&) const
{
    throw io::ParseFailed("unknown section  `" + name + "'", __FILE__, __LINE__);
}

void section_shim::parseCommand(const std::string& keyword, io::InputStream&) const
{
    throw io::ParseFailed("unknown command  `" + keyword + "'", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
