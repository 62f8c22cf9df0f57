/*
 * Maps the scan termination reasons to and from their protocol words through one table indexed by
 * the enum value. The table's order must therefore match the enum's numbering, entry n holding the
 * word of the reason numbered n.
 */
#include "libantivirus/ScanTermCode.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace antivirus {

namespace {

// The word of reason n is entry n.
constexpr const char* TERM_WORDS[SCAN_TERM_CODE_MAX] = {
    "OK",       "HIT_MAX_REC", "HIT_MAX_SIZE", "HIT_MAX_RATIO", "ENCRYPTED",     "UNSUPPORTED",
    "PROC_ERROR", "INCOMPLETE", "PARTIAL",     "ABORTED",       "HIT_MAX_COUNT", "TIMEOUT",
};

} // namespace

const char* scanTermWord(ScanTermCode code)
{
    // The table holds exactly SCAN_TERM_CODE_MAX entries, and the assertion guards that index.
    TAMRIX_ASSERT(code >= 0 && static_cast<unsigned int>(code) < SCAN_TERM_CODE_MAX);
    return TERM_WORDS[code];
}

bool findScanTermCode(const std::string& word, ScanTermCode& code)
{
    // A linear search with exact, case-sensitive comparison: "TIMEOUT" gives 11, while "timeout"
    // returns false.
    for (unsigned int n = 0; n < SCAN_TERM_CODE_MAX; ++n) {
        if (word == TERM_WORDS[n]) {
            code = static_cast<ScanTermCode>(n);
            return true;
        }
    }
    return false;
}

} // namespace antivirus
} // namespace tamrix
