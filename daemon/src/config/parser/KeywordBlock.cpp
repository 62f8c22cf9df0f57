/*
 * Runs the line loop shared by the blacklist blocks. open_section guards against the end of input
 * and closing tags that belong elsewhere, and each subclass's parseKeyword handles one keyword and
 * reports when its own closing tag has completed the block.
 */
#include "config/parser/KeywordBlock.h"

#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace shims = io::input_shims;
namespace cfg = tamrix::config::input_shims;

keyword_block::keyword_block(const std::string& name, unsigned int openedAt) : m_open(name, openedAt) {}

keyword_block::~keyword_block() = default;

void keyword_block::parse(io::InputStream& stream) const
{
    // Leading blanks are optional, so indented and unindented lines read alike.
    const shims::optional blanks(cfg::ws);
    for (;;) {
        std::string word;
        stream >> blanks;
        // This check comes before the keyword is read, so running out of input inside the block
        // gives open_section's failure rather than "keyword expected".
        m_open.refuseEnd(stream);
        stream >> cfg::keyword(word);
        m_open.refuseClosingTag(word);
        // The loop ends only on true, so every other keyword must consume the rest of its line
        // before the next round.
        if (parseKeyword(word, stream))
            return;
    }
}

void keyword_block::parseNested(io::InputStream& stream, const io::input_shim& body, const std::string& description)
{
    // The read is committed and verbose, so any failure in the rest of the tag line or in the body
    // is hard and carries the description.
    stream >> shims::verbose(shims::commit(shims::sequential(cfg::eol, body)), description);
}

void keyword_block::parseLineEnd(io::InputStream& stream, const std::string& description)
{
    stream >> shims::verbose(shims::commit(cfg::eol), description);
}

void keyword_block::invalidKeyword(const std::string& keyword) const
{
    m_open.refuseWord(keyword, "invalid keyword");
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
