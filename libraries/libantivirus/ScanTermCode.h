// The reasons the antivirus daemon gives for the end of a scan, with their
// protocol words ("OK", "HIT_MAX_SIZE", ...). Each reason is also a bit
// number of a ScanTermSet. Given a word, finds its reason; a word that is
// none is reported as such (the scan reading ignores it).
#pragma once

#include "libbase/BitFlags.h"

#include <string>

namespace tamrix {
namespace antivirus {

enum ScanTermCode : int {
    OK = 0,
    HIT_MAX_REC = 1,
    HIT_MAX_SIZE = 2,
    HIT_MAX_RATIO = 3,
    ENCRYPTED = 4,
    UNSUPPORTED = 5,
    PROC_ERROR = 6,
    INCOMPLETE = 7,
    PARTIAL = 8,
    ABORTED = 9,
    HIT_MAX_COUNT = 10,
    TIMEOUT = 11
};

constexpr unsigned int SCAN_TERM_CODE_MAX = 12;

typedef base::BitFlags<ScanTermCode, 32> ScanTermSet;

// The protocol word of a reason below SCAN_TERM_CODE_MAX.
const char* scanTermWord(ScanTermCode code);
// False when the word names no reason; the code is then unchanged.
bool findScanTermCode(const std::string& word, ScanTermCode& code);

} // namespace antivirus
} // namespace tamrix
