// The lines of a <recipient> block of the blacklists after its opening tag
// line, up to and including "</recipient>": the recipients ("address" and
// "domain" lines, <addresses> and <domains> blocks, and "default" for every
// recipient) and the <senderips> and <mailfroms> blocks listed for them;
// keywords and tags in any case. Given the record to add to. Failures:
// those of the address and domain lines and blocks, "Default: newline
// expected", "<SenderIps>: <text>", "<Mailfroms>: <text>", "</Recipient>:
// newline expected", "invalid keyword `<keyword>'", and MatchFailed "keyword
// expected" for a line without keyword or the end of input (the enclosing
// block makes it hard).
#pragma once

#include "config/parser/KeywordBlock.h"
#include "config/parser/RecipientBlacklistSection.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class recipientblacklist_section : public keyword_block {
public:
    // openedAt: the line of the opening tag.
    recipientblacklist_section(RecipientBlacklistSection& target, unsigned int openedAt)
        : keyword_block("recipient", openedAt), m_target(target)
    {
    }
    bool parseKeyword(const std::string& keyword, io::InputStream& stream) const override;

    // The <senderips> and <mailfroms> blocks, which the <blacklists> block
    // shares: each is read into a new record appended to its list; false
    // when the keyword is neither tag.
    static bool parseListedBlock(const std::string& keyword, io::InputStream& stream,
                                 std::list<SenderIpsSection>& senderIps, std::list<MailFromsSection>& mailFroms);

private:
    RecipientBlacklistSection& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
