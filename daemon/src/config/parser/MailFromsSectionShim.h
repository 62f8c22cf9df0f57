// The lines of a <mailfroms> block after its opening tag line, up to and
// including "</mailfroms>": "address" lines (a mail address), "domain"
// lines (a domain pattern: "d", "*d" or "*.d"), and <addresses> and
// <domains> blocks with one item per line; keywords and tags in any case.
// Given the record to add to. Failures: "parsing of e-mail addresses:
// <text>", "parsing of domains: <text>", "<Addresses>: <text>", "<Domains>:
// <text>", "</MailFroms>: newline expected", "invalid keyword `<keyword>'",
// the end of input and another block's closing tag as in open_section, and
// MatchFailed "keyword expected" for a line without keyword (the enclosing
// block makes it hard).
#pragma once

#include "config/parser/KeywordBlock.h"
#include "config/parser/MailFromsSection.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class mailfroms_section : public keyword_block {
public:
    // openedAt: the line of the opening tag.
    mailfroms_section(MailFromsSection& target, unsigned int openedAt)
        : keyword_block("mailfroms", openedAt), m_target(target)
    {
    }
    bool parseKeyword(const std::string& keyword, io::InputStream& stream) const override;

    // The address and domain lines and blocks, which <recipient> blocks
    // share for their recipients: false when the keyword is none of them.
    static bool parseAddressOrDomain(const std::string& keyword, io::InputStream& stream,
                                     EmailAddresses& addresses, DomainPatterns& domains);

private:
    MailFromsSection& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
