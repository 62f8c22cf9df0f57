/*
 * Reads a <mailtype> block and adds its actions under each category. readActionBlock takes the
 * action lines and the closing tag, and passes every other word to the lambda. The lambda accepts
 * only "category" lines, each holding one mail type.
 */
#include "config/parser/MailtypeSection.h"

#include "config/Config.h"
#include "libconfig/Mailtype.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

void MailtypeSection::parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open)
{
    readActionBlock(stream, actions, open, "</MailType>", [&](const std::string& word) {
        // Any other word is reported back to readActionBlock as not taken.
        if (word != "category")
            return false;
        // This placeholder is overwritten by the value line. A failed read throws before the push.
        base::MailType type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
        stream >> cfg::value_line(cfg::mailtype(type), "Category");
        categories.push_back(type);
        return true;
    });
}

void MailtypeSection::evaluate(Config& config, const RecipientScope& scope) const
{
    policy::MailActionConfig& store = config.policy.mailActions;
    for (const sorvane::policy::MailAction& action : actions) {
        // Two actions and three categories give six addMailtype calls. recordPool still runs once
        // per action when no category is listed.
        for (const base::MailType& type : categories)
            scope.apply([&](const auto&... recipient) { store.addMailtype(action, type, recipient...); });
        recordPool(config, action);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
