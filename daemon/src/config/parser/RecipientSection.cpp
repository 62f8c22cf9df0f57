/*
 * Reads a <recipient> block of the user settings and applies it. parse reads one keyword per loop.
 * Recipient lines go to readAddressOrDomain and the rest are matched here. Each nested
 * <mailactions> or <rejectafterfreezing> block is read into a temporary and then merged into the
 * single member, so several blocks act as one. evaluate applies the same features and every action
 * once per recipient address, then once per domain pattern, each with its own RecipientScope.
 */
#include "config/parser/RecipientSection.h"

#include "config/Config.h"
#include "config/parser/BlockShim.h"
#include "config/parser/Feature.h"
#include "config/parser/KeywordBlock.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/Keyword.h"
#include "libconfig/ValueLine.h"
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

void readFeatureLine(io::InputStream& stream, base::Bitmap<sorvane::policy::Feature>& features)
{
    // These defaults are overwritten by the value line. A later line for the same feature wins, so
    // "on" followed by "off" leaves the bit unset.
    sorvane::policy::Feature which = sorvane::policy::FEATURE_SPAM;
    bool on = false;
    stream >> cfg::value_line(feature(which, on), "Feature");
    if (on)
        features.set(which);
    else
        features.unset(which);
}

void RecipientSection::parse(io::InputStream& stream, const cfg::open_section& open)
{
    for (;;) {
        std::string word;
        stream >> shims::optional(cfg::ws);
        // Refused before the keyword, so that end of input inside the block fails with the block's
        // own message.
        open.refuseEnd(stream);
        stream >> shims::commit(cfg::keyword(word));
        // A consumed recipient line goes straight to the next keyword.
        if (readAddressOrDomain(word, stream, addresses, domains))
            continue;
        if (word == "default") {
            stream >> shims::verbose(shims::commit(cfg::eol), "Default");
            // Entries are appended, not merged, so two "default" lines make two entries, and
            // evaluate applies the block twice for every domain.
            domains.emplace_back(net::ANY_DOMAIN, net::MATCH_BOTH);
        } else if (word == "feature") {
            readFeatureLine(stream, features);
        } else if (word == "<mailactions>") {
            MailactionsSection block;
            // The nested block's opening line is the line current just after its tag.
            keyword_block::parseNested(
                stream, block_shim<MailactionsSection>(block, cfg::open_section("mailactions", stream.line())),
                "<MailActions>");
            // splice moves the nested blocks and keeps their order within each kind. A senderip
            // from a second <mailactions> block still runs before any mailfrom of the first.
            mailactions.senderips.splice(mailactions.senderips.end(), block.senderips);
            mailactions.mailfroms.splice(mailactions.mailfroms.end(), block.mailfroms);
            mailactions.mailtypes.splice(mailactions.mailtypes.end(), block.mailtypes);
        } else if (word == "<rejectafterfreezing>") {
            RejectAfterFreezingSection block;
            keyword_block::parseNested(
                stream,
                block_shim<RejectAfterFreezingSection>(block,
                                                       cfg::open_section("rejectafterfreezing", stream.line())),
                "<RejectAfterFreezing>");
            // Appended in file order across blocks.
            rejectafterfreezing.actions.insert(rejectafterfreezing.actions.end(), block.actions.begin(),
                                               block.actions.end());
        } else if (word == "</recipient>") {
            // The closing tag must end its line.
            stream >> shims::verbose(shims::commit(cfg::eol), "</Recipient>");
            return;
        } else {
            open.refuseWord(word, "invalid keyword");
        }
    }
}

void RecipientSection::evaluate(Config& config) const
{
    policy::FeatureConfig& store = config.policy.features;
    // The features go to each recipient before that recipient's actions.
    for (const net::EmailAddress& address : addresses) {
        const RecipientScope scope = RecipientScope::forAddress(address);
        store.setFeatures(features, address);
        mailactions.evaluate(config, scope);
        rejectafterfreezing.evaluate(config, scope);
    }
    for (const DomainPattern& domain : domains) {
        const RecipientScope scope = RecipientScope::forDomain(domain.first, domain.second);
        store.setFeatures(features, domain.first, domain.second);
        mailactions.evaluate(config, scope);
        rejectafterfreezing.evaluate(config, scope);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
