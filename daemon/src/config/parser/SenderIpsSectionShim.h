// The lines of a <senderips> block after its opening tag line, up to and
// including "</senderips>": "source" lines with one network each (IPv4 or
// IPv6, optional "/" prefix length) and <sources> blocks with one network per
// line; keywords and tags in any case. Given the set of networks to add to;
// a repeated network is stored once. Failures: "Source: <text>", "<Sources>:
// <text>", "</SenderIps>: newline expected", "invalid keyword `<keyword>'",
// the end of input and another block's closing tag as in open_section, and
// MatchFailed "keyword expected" for a line without keyword (the enclosing
// block makes it hard).
#pragma once

#include "config/parser/KeywordBlock.h"
#include "config/parser/SourceSection.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class senderips_section : public keyword_block {
public:
    // openedAt: the line of the opening tag.
    senderips_section(Networks& sources, unsigned int openedAt)
        : keyword_block("senderips", openedAt), m_sources(sources)
    {
    }
    bool parseKeyword(const std::string& keyword, io::InputStream& stream) const override;

private:
    Networks& m_sources;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
