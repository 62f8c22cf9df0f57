/*
 * Orders descriptors so that JobDescriptorMap can use them as map keys. Mail objects and child
 * descriptors are compared by pointer, not by content, so descriptors whose mails or children were
 * built separately never compare equal. The target maps of children are compared entry by entry.
 */
#include "arbiter/JobDescriptor.h"

#include "libmime/Email.h"

#include <algorithm>
#include <functional>

namespace tamrix {
namespace sorvane {
namespace arbiter {

// Paired with port 0 in the default server, this host string is read by JobFactory as a pool name.
const char* const JobDescriptor::DEFAULT_POOL = "DEFAULT";

JobDescriptor::JobDescriptor()
    : type(JOB_SENDMAIL), server(DEFAULT_POOL, 0), freezingReason(sdkbase::types::FREEZING_REASON_UNKNOWN)
{}

namespace {

// Target maps as lists of (target, recipient) pairs in address order.
bool lessTargetMap(const TargetMap& a, const TargetMap& b)
{
    const AddressOrder less;
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&less](const TargetMap::value_type& x, const TargetMap::value_type& y) {
            // Entries compare by target first, then by recipient, which gives a total order even
            // when one target has several recipients.
            if (less(x.first, y.first))
                return true;
            if (less(y.first, x.first))
                return false;
            return less(x.second, y.second);
        });
}

bool lessChild(const std::pair<base::SharedPtr<JobDescriptor>, TargetMap>& a,
               const std::pair<base::SharedPtr<JobDescriptor>, TargetMap>& b)
{
    const std::less<const JobDescriptor*> lessObject;
    // JobDescriptorMap::insert makes fresh children for each composite, so every composite it
    // files stays a key of its own.
    if (a.first.get() != b.first.get())
        return lessObject(a.first.get(), b.first.get());
    return lessTargetMap(a.second, b.second);
}

} // namespace

bool operator<(const JobDescriptor& a, const JobDescriptor& b)
{
    if (a.type != b.type)
        return a.type < b.type;
    if (a.mail.get() != b.mail.get())
        return std::less<const mime::Email*>()(a.mail.get(), b.mail.get());
    if (a.server.host() != b.server.host())
        return a.server.host() < b.server.host();
    if (a.server.port() != b.server.port())
        return a.server.port() < b.server.port();
    return std::lexicographical_compare(a.children.begin(), a.children.end(), b.children.begin(),
                                        b.children.end(), lessChild);
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
