// Feeds arbitrary bytes to the whole-mail structure scan as the arbiter
// does: parsed as a mail with every tolerance and the usual nesting limit,
// then scanned. Only the structure limits (html::LimitExceeded) may leave
// the scan, and a second scan of the same mail must give the same code. A
// breach aborts.
#include "libbase/SharedPtr.h"
#include "libhtml/LimitExceeded.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libsdkbase/Fingerprint.h"
#include "libstructure/Fingerprint.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tamrix;

namespace {

// The depth the arbiter parses mails to.
const unsigned int SCAN_FUZZ_DEPTH = 100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mime::Email mail;
    mail.parse(base::make_shared<mime::MemoryStore>(data, size), mime::allParserFlags(),
               SCAN_FUZZ_DEPTH);
    sdkbase::Fingerprint first;
    try {
        first = structure::scan(mail);
    } catch (const html::LimitExceeded&) {
        return 0;
    }
    if (structure::scan(mail) != first)
        std::abort();
    return 0;
}
