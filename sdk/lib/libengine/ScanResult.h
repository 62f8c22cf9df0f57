// One finding of a scan: the features it belongs to, the part it concerns
// (a MIME id, empty for the whole mail), the mail type found, where the
// finding comes from (the reason id), a counter and a text that go with it,
// and whether it is certain enough to be taught to the classification
// database. A plain copyable value; the constructor sets the defaults.
//
// Results are ordered by how much they say about the mail (operator<, the
// better one is the greater): the database's verdict on the whole mail
// (reason 13, no MIME id) above everything else, then the mail-type sort
// order of the major types, in which a clean result without minor type
// that concerns one part counts as unknown, then that of the raw minor
// types.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libsdkbase/Types.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace engine {

// Where a finding comes from (ScanResult::reasonId).
enum ScanReason : std::int32_t {
    REASON_SIMCODE_COUNT = 1,
    REASON_URL_COUNT = 2,
    REASON_SIMCODE = 3,
    REASON_VIRUS = 7,
    REASON_SENDER_RULE = 9,
    REASON_URL = 10,
    // The database's verdict on a record as a whole.
    REASON_RECORD = 13,
    REASON_STRUCTURE_COUNT = 19,
    REASON_STRUCTURE = 20,
    REASON_SENDER = 21,
};

class ScanResult {
public:
    ScanResult();

    base::BitFlags<sdkbase::types::ScanFeature, 32> features;
    std::string mimeId;
    base::MailType type;
    std::int32_t reasonId;
    std::uint64_t counter;
    std::string detail;
    bool certified;
};

bool operator<(const ScanResult& a, const ScanResult& b);

} // namespace engine
} // namespace tamrix
