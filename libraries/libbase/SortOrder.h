// Ranks that order mail types by how much they say about a mail, used to
// pick the weightier of two scan results: a type is lower when its major
// rank is lower, or the major ranks are equal and its minor rank is lower.
// A type missing from a map has rank 0. Never fails.
#pragma once

#include "libbase/MailType.h"

#include <map>

namespace tamrix {
namespace base {

class SortOrder {
public:
    // Whether a orders before b.
    bool less(const MailType& a, const MailType& b) const;

    std::map<mailtypes::MajorType, unsigned int> majorRank;
    std::map<mailtypes::MinorType, unsigned int> minorRank;
};

// The ranks of the system, filled at start-up.
extern const SortOrder SORT_ORDER;

} // namespace base
} // namespace tamrix
