// The <blacklists> block, from its opening tag (blanks before it allowed)
// through "</blacklists>": <senderips>, <mailfroms> and <recipient> blocks
// in any order and number; tags and keywords in any case, blank and comment
// lines anywhere. Given the record to append the blocks to (never cleared).
// A mismatch of the opening tag line is MatchFailed, so a caller may try
// something else; past it every failure is hard: "keyword expected" for a
// line without keyword, the end of input and another block's closing tag as
// in open_section, "invalid keyword `<keyword>'",
// "</Blacklists>: newline expected", and the failures of the nested blocks
// behind their descriptions ("<Recipient>: <SenderIps>: Source: invalid
// netmask").
#pragma once

#include "config/parser/BlacklistsSection.h"
#include "config/parser/KeywordBlock.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class blacklists_section : public keyword_block {
public:
    // openedAt: the line of the opening tag.
    blacklists_section(BlacklistsSection& target, unsigned int openedAt)
        : keyword_block("blacklists", openedAt), m_target(target)
    {
    }
    void parse(io::InputStream& stream) const override;
    bool parseKeyword(const std::string& keyword, io::InputStream& stream) const override;

private:
    BlacklistsSection& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
