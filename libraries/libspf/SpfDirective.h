// A directive of an SPF record: a qualifier and a mechanism. authorize()
// asks the mechanism; when it matches, the result is set from the
// qualifier ("+" PASS, "-" FAIL, "~" SOFTFAIL, "?" NEUTRAL) and true is
// returned, otherwise the result is left alone. The mechanism's failures
// pass; a qualifier outside the four is a programming error ("invalid
// qualifier").
#pragma once

#include "libbase/SharedPtr.h"
#include "libspf/SpfResult.h"
#include "libspf/SyntaxTree.h"

namespace tamrix {
namespace net {
class IpAddress;
}

namespace spf {

class SpfMechanism;

class SpfDirective {
public:
    SpfDirective(Qualifier qualifier, const base::SharedPtr<SpfMechanism>& mechanism);

    bool authorize(const net::IpAddress& client, SpfResult& result);

private:
    Qualifier m_qualifier;
    base::SharedPtr<SpfMechanism> m_mechanism;
};

} // namespace spf
} // namespace tamrix
