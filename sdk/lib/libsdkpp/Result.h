// One finding of a scan: the MIME part it belongs to, its classification,
// the scan features it applies to, its detail text and its count. A Result
// and its copies read the engine's own record, which lives until the
// request is scanned again, cleared or destroyed.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libsdkbase/Types.h"
#include "libsdkpp/CounterValue.h"

#include <string>

struct SvResult_s;

namespace tamrix {
namespace sdkpp {

class Result {
public:
    // The record must not be null.
    explicit Result(const SvResult_s* result);

    std::string detail() const;
    std::string mimeId() const;
    CounterValue counter() const;
    base::MailType type() const;
    base::BitFlags<sdkbase::types::ScanFeature, 32> features() const;

private:
    struct Implementation {
        const SvResult_s* result;
    };

    base::SharedPtr<const Implementation> m_implementation;
};

} // namespace sdkpp
} // namespace tamrix
