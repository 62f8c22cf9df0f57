/*
 * Reads a <rejectafterfreezing> block as a plain list of mail actions and adds each one as a
 * reject alternative for the given recipient scope.
 */
#include "config/parser/RejectAfterFreezingSection.h"

#include "config/Config.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void RejectAfterFreezingSection::parse(io::InputStream& stream,
                                       const tamrix::config::input_shims::open_section& open)
{
    // The lambda takes no word, so only action lines and the closing tag are accepted.
    readActionBlock(stream, actions, open, "</RejectAfterFreezing>",
                    [](const std::string&) { return false; });
}

void RejectAfterFreezingSection::evaluate(Config& config, const RecipientScope& scope) const
{
    policy::MailActionConfig& store = config.policy.mailActions;
    // Unlike mailfrom and mailtype blocks, this block calls no recordPool for its actions.
    for (const sorvane::policy::MailAction& action : actions)
        scope.apply([&](const auto&... recipient) { store.addRejectAlternative(action, recipient...); });
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
