/*
 * Reads the <usersettings> section into the Config. parse checks the opening tag without a commit
 * point, then runs parseBody inside committed, so any later failure is hard. parseBody dispatches
 * each keyword. Feature lines fill a local bitmap that reaches the Config's features only at the
 * closing tag. Each nested block is read through keyword_block::parseNested and evaluated into the
 * Config at once, before the next line is read.
 */
#include "config/parser/UsersettingsSectionShim.h"

#include "config/Config.h"
#include "config/parser/BlockShim.h"
#include "config/parser/KeywordBlock.h"
#include "config/parser/MailactionsSection.h"
#include "config/parser/RecipientSection.h"
#include "config/parser/RejectAfterFreezingSection.h"
#include "libbase/Bitmap.h"
#include "libconfig/Committed.h"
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

// Only a reference is kept, so the Config must outlive the shim.
usersettings_section_shim::usersettings_section_shim(Config& config) : m_config(config) {}

usersettings_section_shim::~usersettings_section_shim() = default;

void usersettings_section_shim::parse(io::InputStream& stream) const
{
    stream >> shims::optional(cfg::ws);
    // The open_section takes the line before the tag is read, so that "opened at line N" names the
    // tag's line.
    const cfg::open_section open("usersettings", stream.line());
    // No commit point is set yet, so a mismatch here can let the caller try another section.
    stream >> shims::caseliteral("<usersettings>") >> cfg::eol;
    cfg::committed([&] { parseBody(stream, open); });
}

void usersettings_section_shim::parseBody(io::InputStream& stream, const cfg::open_section& open) const
{
    // Feature lines accumulate here. They reach m_config only at the closing tag, so a section
    // that fails leaves the Config's features untouched.
    base::Bitmap<sorvane::policy::Feature> features;
    for (;;) {
        std::string word;
        stream >> shims::optional(cfg::ws);
        open.refuseEnd(stream);
        stream >> cfg::keyword(word);
        if (word == "feature") {
            readFeatureLine(stream, features);
        } else if (word == "<mailactions>") {
            MailactionsSection block;
            // The keyword has been read but not its line end, so stream.line() is still the tag's
            // line for the nested block's messages.
            keyword_block::parseNested(
                stream, block_shim<MailactionsSection>(block, cfg::open_section("mailactions", stream.line())),
                "<MailActions>");
            // Top-level mail actions apply to every recipient.
            block.evaluate(m_config, RecipientScope::everyone());
        } else if (word == "<rejectafterfreezing>") {
            RejectAfterFreezingSection block;
            keyword_block::parseNested(
                stream,
                block_shim<RejectAfterFreezingSection>(block,
                                                       cfg::open_section("rejectafterfreezing", stream.line())),
                "<RejectAfterFreezing>");
            block.evaluate(m_config, RecipientScope::everyone());
        } else if (word == "<recipient>") {
            RecipientSection block;
            keyword_block::parseNested(
                stream, block_shim<RecipientSection>(block, cfg::open_section("recipient", stream.line())),
                "<Recipient>");
            // A recipient block evaluates for the recipients it lists itself, so no scope is
            // passed.
            block.evaluate(m_config);
        } else if (word == "</usersettings>") {
            // The closing tag's line end is committed and described as "<UserSettings>".
            stream >> shims::verbose(shims::commit(cfg::eol), "<UserSettings>");
            m_config.policy.features.setFeatures(features);
            return;
        } else {
            // Any other word fails hard, with "bad directive".
            open.refuseWord(word, "bad directive");
        }
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
