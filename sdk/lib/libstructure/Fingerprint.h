// The structural fingerprint of a whole mail, the one entry of the
// structure library for the engine: the mail's structure tree (MIME
// entities, known headers, texts, HTML and CSS, Mime.h) is built, hashed
// into a histogram (Aggregate.h) and turned into 256 bits (Evaluate.h);
// the tree is gone before the call returns or throws. Equal structure trees
// give equal codes, whatever the thread or the run.
//
// The scan is bounded by a budget of its own (ScanBudget.h). Failures: the
// limits of the HTML tree builder and of the budget as html::LimitExceeded
// (a structure::LimitExceeded for the budget), after which the caller goes
// on without a code; failures of the MIME library pass through.
#pragma once

#include "libmime/Email.h"
#include "libsdkbase/Fingerprint.h"

namespace tamrix {
namespace structure {

sdkbase::Fingerprint scan(const mime::Email& mail);

} // namespace structure
} // namespace tamrix
