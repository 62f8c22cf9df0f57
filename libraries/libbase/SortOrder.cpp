/*
 * Builds the system rank tables once, at start-up, into SORT_ORDER and compares two mail types by
 * major rank first, falling back to the minor ranks only on a tie.
 */
#include "libbase/SortOrder.h"

namespace tamrix {
namespace base {

using namespace mailtypes;

namespace {

// Looks the key up without inserting it, so a const map works and an absent type counts as 0, the
// same rank as MAJOR_UNKNOWN.
template <class K>
unsigned int rank(const std::map<K, unsigned int>& ranks, K key)
{
    const auto it = ranks.find(key);
    return it == ranks.end() ? 0 : it->second;
}

SortOrder systemOrder()
{
    SortOrder order;
    order.majorRank = {
        {MAJOR_UNKNOWN, 0}, {MAJOR_SUSPECT, 1}, {MAJOR_CLEAN, 2},
        {MAJOR_BULK, 3},    {MAJOR_DANGEROUS, 4}, {MAJOR_SPAM, 5},
    };
    // Minor ranks compare only within one major type.
    order.minorRank = {
        {MINOR_NORMAL, 1},        {MINOR_BOUNCE, 1},      {MINOR_ALMOST_EMPTY, 2},
        {MINOR_EMPTY_BODY, 3},    {MINOR_EMPTY, 4},       {MINOR_URL_COUNT, 1},
        {MINOR_EMAIL_COUNT, 1},   {MINOR_USER1, 1},       {MINOR_USER2, 1},
        {MINOR_USER3, 1},         {MINOR_USER4, 1},       {MINOR_USER5, 1},
        {MINOR_USER6, 1},         {MINOR_USER7, 1},       {MINOR_USER8, 1},
        {MINOR_USER9, 1},         {MINOR_SENDER, 2},      {MINOR_URL, 3},
        {MINOR_ADVERTISEMENT, 1}, {MINOR_PORNOGRAPHY, 2}, {MINOR_ATTACHMENT, 1},
        {MINOR_CODE, 2},          {MINOR_IFRAME, 2},      {MINOR_VIRUS_OUTBREAK, 3},
        {MINOR_VIRUS, 4},
    };
    return order;
}

} // namespace

const SortOrder SORT_ORDER = systemOrder();

bool SortOrder::less(const MailType& a, const MailType& b) const
{
    const unsigned int majorA = rank(majorRank, a.major);
    const unsigned int majorB = rank(majorRank, b.major);
    // Example: CLEAN (2) against BULK (3) puts CLEAN first whatever the minors; two SPAM types
    // fall through to the minor ranks, where VIRUS (4) orders after CODE (2).
    if (majorA != majorB)
        return majorA < majorB;
    return rank(minorRank, a.minor) < rank(minorRank, b.minor);
}

} // namespace base
} // namespace tamrix
