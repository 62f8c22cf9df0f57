/*
 * Each getter asks the C interface for one field of the shared engine record and converts it: a
 * null text becomes an empty string, and the classification, features and counter go through the
 * sdk conversions.
 */
#include "libsdkpp/Result.h"

#include "libdebug/Assert.h"
#include "libsdk/Conversions.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdkpp {

Result::Result(const SvResult_s* result) : m_implementation(new Implementation{result})
{
    TAMRIX_ASSERT(result != 0);
}

std::string Result::detail() const
{
    const char* text = sv_result_getDetail(m_implementation->result);
    // Detail and MIME id may be absent, and both then come back empty, so an absent text and an
    // empty one look alike to the caller.
    return text != nullptr ? text : "";
}

std::string Result::mimeId() const
{
    const char* text = sv_result_getMimeId(m_implementation->result);
    return text != nullptr ? text : "";
}

CounterValue Result::counter() const
{
    return toCounterValue(sv_result_getCounter(m_implementation->result));
}

base::MailType Result::type() const
{
    return base::MailType(sdk::majorTypeToInternal(sv_result_getMajorType(m_implementation->result)),
                          sdk::minorTypeToInternal(sv_result_getMinorType(m_implementation->result)));
}

base::BitFlags<sdkbase::types::ScanFeature, 32> Result::features() const
{
    return sdk::scanFeatureToInternal(sv_result_getScanFeatures(m_implementation->result));
}

} // namespace sdkpp
} // namespace tamrix
