/*
 * Parses a <blacklists> block. parse() matches the opening tag line and then runs keyword_block's
 * loop, which calls parseKeyword once per keyword line. parseKeyword appends listed blocks to the
 * top-level lists or adds a filled <recipient> record, and it returns true only at the closing
 * tag.
 */
#include "config/parser/BlacklistsSectionShim.h"

#include "config/parser/RecipientBlacklistSectionShim.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace shims = io::input_shims;
namespace cfg = tamrix::config::input_shims;

void blacklists_section::parse(io::InputStream& stream) const
{
    stream >> shims::optional(cfg::ws) >> shims::caseliteral("<blacklists>") >> cfg::eol;
    try {
        keyword_block::parse(stream);
    } catch (const io::MatchFailed& e) {
        // Past the opening tag line the block is ours: a caller trying
        // alternatives must not rewind over it.
        throw io::ParseFailed(e.message(), e.file(), e.line());
    }
}

bool blacklists_section::parseKeyword(const std::string& keyword, io::InputStream& stream) const
{
    // Top-level <senderips> and <mailfroms> use the same helper as inside <recipient>, but append
    // to the lists that apply to every recipient.
    if (recipientblacklist_section::parseListedBlock(keyword, stream, m_target.senderIps, m_target.mailFroms))
        return false;
    if (keyword == "<recipient>") {
        RecipientBlacklistSection record;
        // stream.line() gives the nested block its opening line for error messages. The record is
        // moved into the list only after it has parsed completely.
        parseNested(stream, recipientblacklist_section(record, stream.line()), "<Recipient>");
        m_target.recipients.push_back(std::move(record));
        return false;
    }
    // Anything other than this block's closing tag is reported as an invalid keyword.
    if (keyword != "</blacklists>")
        invalidKeyword(keyword);
    parseLineEnd(stream, "</Blacklists>");
    // Returning true tells keyword_block the block is finished; false keeps it reading keyword
    // lines.
    return true;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
