/*
 * Reads a <mailactions> block into three lists of nested blocks and applies them. parse reads one
 * keyword per loop. A nested tag must end its line, and then readNestedBlock parses the block body
 * through block_shim with an open_section that names the tag and its line. evaluate groups the
 * blocks by kind, not by file order across kinds.
 */
#include "config/parser/MailactionsSection.h"

#include "config/parser/BlockShim.h"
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

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

namespace {

// The block is built locally and appended only after it was read completely. A failure is
// committed, and its message is prefixed with the context, so a partial block never reaches the
// list.
template <class Block>
void readNestedBlock(io::InputStream& stream, std::list<Block>& blocks, const cfg::open_section& open,
                     const std::string& context)
{
    Block block;
    stream >> shims::verbose(shims::commit(block_shim<Block>(block, open)), context);
    blocks.push_back(block);
}

} // namespace

void MailactionsSection::parse(io::InputStream& stream, const cfg::open_section& open)
{
    for (;;) {
        std::string word;
        stream >> shims::optional(cfg::ws);
        // Checked before the keyword so that end of input inside the block is reported by the
        // enclosing block.
        open.refuseEnd(stream);
        stream >> shims::commit(cfg::keyword(word));
        // Taken after the keyword but before its line end, so a nested block names its tag's line.
        const unsigned int opened = stream.line();
        // Only these four words must end their line here. Any other word goes straight to
        // refuseWord with the rest of its line unread.
        if (word == "<senderip>" || word == "<mailfrom>" || word == "<mailtype>" || word == "</mailactions>")
            stream >> shims::commit(cfg::eol);
        if (word == "<senderip>")
            readNestedBlock(stream, senderips, cfg::open_section("senderip", opened), "<SenderIp>");
        else if (word == "<mailfrom>")
            readNestedBlock(stream, mailfroms, cfg::open_section("mailfrom", opened), "<MailFrom>");
        else if (word == "<mailtype>")
            readNestedBlock(stream, mailtypes, cfg::open_section("mailtype", opened), "<MailType>");
        else if (word == "</mailactions>")
            return;
        else
            open.refuseWord(word, "bad directive");
    }
}

// A senderip block listed after a mailtype block still runs first.
void MailactionsSection::evaluate(Config& config, const RecipientScope& scope) const
{
    for (const SenderipSection& block : senderips)
        block.evaluate(config, scope);
    for (const MailfromSection& block : mailfroms)
        block.evaluate(config, scope);
    for (const MailtypeSection& block : mailtypes)
        block.evaluate(config, scope);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
