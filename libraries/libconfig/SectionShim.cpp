#include "libconfig/SectionShim.h"

#include "libbase/Ascii.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/OpenSection.h"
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
    stream >> blanks;
    m_opened = stream.line();
    stream >> shims::caseliteral("<" + m_name + ">") >> eol;

    const open_section open(m_name, m_opened);
    const shims::caseliteral closeTag(open.closeTag());
    const shims::sequential close(closeTag, eol);
    try {
        for (;;) {
            stream >> blanks;
            if (io::tryparse(stream, close))
                return;
            open.refuseEnd(stream);
            std::string name;
            if (io::peek(stream, section(name))) {
                parseSubsection(name, stream);
                continue;
            }
            std::string word;
            stream >> keyword(word);
            // Its own closing tag with more on the line is the section's
            // to report.
            open.refuseClosingTag(word);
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
    // Often the next top-level section after a forgotten closing tag, far
    // from the section that is still open.
    throw io::ParseFailed("unknown section  `" + name + "' inside " + opening(), __FILE__, __LINE__);
}

std::string section_shim::opening() const
{
    return open_section(m_name, m_opened).opening();
}

void section_shim::parseCommand(const std::string& keyword, io::InputStream&) const
{
    throw io::ParseFailed("unknown command  `" + keyword + "'", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
