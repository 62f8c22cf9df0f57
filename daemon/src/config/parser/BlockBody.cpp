/*
 * Implements the shared loop of the list blocks. Each pass skips leading blanks, refuses end of
 * input, and then either handles a tag line or passes the line to the derived class's readLine
 * through value_line_of. Wrapping readLine in commit and verbose turns its mismatches into hard
 * failures prefixed with the value description, so a bad value cannot make a caller rewind and try
 * another grammar.
 */
#include "config/parser/BlockBody.h"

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

namespace {

// Runs the body's readLine as a shim, so that the combinators can make its
// failures hard and describe them.
class value_line_of : public io::input_shim {
public:
    explicit value_line_of(const block_body& body) : m_body(body) {}
    void parse(io::InputStream& stream) const override { m_body.readLine(stream); }

private:
    const block_body& m_body;
};

} // namespace

block_body::block_body(const std::string& name, const std::string& closeDescription,
                       const std::string& valueDescription, unsigned int openedAt)
    : m_open(name, openedAt), m_closeDescription(closeDescription), m_valueDescription(valueDescription)
{
}

block_body::~block_body() = default;

void block_body::parse(io::InputStream& stream) const
{
    const shims::optional blanks(cfg::ws);
    for (;;) {
        stream >> blanks;
        // This check comes before the peek, so input that ends inside the block fails with
        // open_section's "not closed" message instead of a value error.
        m_open.refuseEnd(stream);
        // Any line starting with '<' is treated as a tag and never as a value, so values cannot
        // begin with '<'.
        if (stream.peek() == '<') {
            std::string word;
            stream >> cfg::keyword(word);
            // Only this block's own closing tag ends the loop; any other tag, including another
            // block's closing tag, is refused through open_section.
            if (word != m_open.closeTag())
                m_open.refuseWord(word, "invalid keyword");
            // This step is committed, so text after the closing tag is a hard failure rather than
            // a mismatch.
            stream >> shims::verbose(shims::commit(cfg::eol), m_closeDescription);
            return;
        }
        // A new wrapper is built for each line; it holds only a reference to this block.
        const value_line_of line(*this);
        stream >> shims::verbose(shims::commit(line), m_valueDescription);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
