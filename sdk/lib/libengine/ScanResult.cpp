/*
 * Gives ScanResult its defaults and its order. Two helpers feed operator<: whether a result is the
 * database's verdict on the whole mail, and the type it is ranked by. A clean per-part result
 * counts as unknown there.
 */
#include "libengine/ScanResult.h"

#include "libbase/SortOrder.h"

namespace tamrix {
namespace engine {

ScanResult::ScanResult()
    : type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL), reasonId(0), counter(0), certified(false) {}

namespace {

bool isMailVerdict(const ScanResult& result)
{
    // A record verdict that carries a MIME id concerns one part, so it ranks like any other
    // result.
    return result.reasonId == REASON_RECORD && result.mimeId.empty();
}

// Only the major type is made effective; minor ranks use the raw type.
base::MailType effectiveType(const ScanResult& result)
{
    base::MailType type = result.type;
    if (type.major == base::mailtypes::MAJOR_CLEAN && type.minor == base::mailtypes::MINOR_NORMAL &&
        !result.mimeId.empty())
        type.major = base::mailtypes::MAJOR_UNKNOWN;
    return type;
}

} // namespace

bool operator<(const ScanResult& a, const ScanResult& b)
{
    const bool verdictA = isMailVerdict(a);
    const bool verdictB = isMailVerdict(b);
    // When exactly one is the mail verdict, a is less only if b is that verdict; two verdicts, or
    // two non-verdicts, fall through to the type order.
    if (verdictA != verdictB)
        return verdictB;
    return base::SORT_ORDER.less(effectiveType(a), effectiveType(b));
}

} // namespace engine
} // namespace tamrix
