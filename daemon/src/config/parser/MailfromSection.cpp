/*
 * Reads a <mailfrom> block and adds its actions under each sender. readActionBlock takes the
 * action lines and the closing tag, and hands every other word to the lambda, which accepts the
 * sender lines and lists. evaluate pairs each action with each sender for the given scope.
 */
#include "config/parser/MailfromSection.h"

#include "config/Config.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void MailfromSection::parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open)
{
    readActionBlock(stream, actions, open, "</MailFrom>", [&](const std::string& word) {
        return readAddressOrDomain(word, stream, addresses, domains);
    });
}

void MailfromSection::evaluate(Config& config, const RecipientScope& scope) const
{
    policy::MailActionConfig& store = config.policy.mailActions;
    for (const sorvane::policy::MailAction& action : actions) {
        // For each action, all domain patterns are added first and then all addresses. Two actions
        // with one domain and two addresses make six addMailfrom calls for each recipient the
        // scope passes.
        for (const DomainPattern& sender : domains)
            scope.apply([&](const auto&... recipient) {
                store.addMailfrom(action, sender.first, sender.second, recipient...);
            });
        for (const net::EmailAddress& sender : addresses)
            scope.apply([&](const auto&... recipient) { store.addMailfrom(action, sender, recipient...); });
        // Runs once per action even when the block lists no sender.
        recordPool(config, action);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
