#include "config/parser/BatvDomain.h"

#include "config/parser/BatvPolicy.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void batv_domain::parse(io::InputStream& stream) const
{
    namespace is = io::input_shims;
    namespace cs = tamrix::config::input_shims;
    m_domain.clear();
    m_flags = base::BitFlags<net::DomainScopeFlags, 32>();
    m_policy = sorvane::policy::BATV_ENFORCED;
    stream >> is::commit(cs::domain_wildcard(m_domain, m_flags));
    // A failed policy word leaves the policy enforced.
    if (!io::tryparse(stream, is::sequential(cs::ws, batv_policy(m_policy))))
        m_policy = sorvane::policy::BATV_ENFORCED;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
