// A <recipient> block of the user settings: the recipients ("default" for
// every domain, "address" and "domain" lines, <addresses> and <domains>
// lists), "feature" lines, <mailactions> blocks (merged into one) and
// <rejectafterfreezing> blocks, up to "</recipient>"; any other keyword is
// ParseFailed "invalid keyword `<word>'". evaluate() applies the features
// and actions to each address, then to each domain pattern.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/MailactionsSection.h"
#include "config/parser/RejectAfterFreezingSection.h"
#include "libbase/Bitmap.h"
#include "policy/Feature.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct RecipientSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config) const;

    std::list<DomainPattern> domains;
    std::list<net::EmailAddress> addresses;
    base::Bitmap<sorvane::policy::Feature> features;
    MailactionsSection mailactions;
    RejectAfterFreezingSection rejectafterfreezing;
};

// A "feature" line's value into a bitmap: the category word, blanks and a
// boolean.
void readFeatureLine(io::InputStream& stream, base::Bitmap<sorvane::policy::Feature>& features);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
