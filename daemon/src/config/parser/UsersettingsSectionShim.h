// The <usersettings> section: "feature" lines (the features of every
// recipient), <mailactions> and <rejectafterfreezing> blocks for every
// recipient, and <recipient> blocks; each block reaches the feature and
// mail-action stores as soon as it is closed, so the file's order is the
// order of the actions under each key. Relay pools the actions name are
// recorded in the Config's referencedPools.
//
// A line other than "<usersettings>" first is MatchFailed, so the root may
// try the next section; after it every failure is hard, as in any section
// (the end of the file and another block's closing tag as in open_section,
// in every block): "bad directive `<word>'" at section and mailactions
// level, "invalid keyword `<word>'" at recipient level, "Non-match-all
// mask/address", each behind the contexts of its blocks
// ("<Recipient>: <MailActions>: <MailType>: parsing of mail action:
// invalid mail action").
#pragma once

#include "libconfig/OpenSection.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class usersettings_section_shim : public io::input_shim {
public:
    explicit usersettings_section_shim(Config& config);
    ~usersettings_section_shim() override;

    void parse(io::InputStream& stream) const override;

private:
    void parseBody(io::InputStream& stream, const tamrix::config::input_shims::open_section& open) const;

    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
