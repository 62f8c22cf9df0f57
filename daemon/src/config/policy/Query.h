// The common base of the configuration-backed policy queries: it names the
// configuration file as the answering service. Given nothing; produces
// "configuration". Nothing fails.
#pragma once

#include "policy/Query.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class Query : public virtual sorvane::policy::Query {
public:
    static const char* const SOURCE;

    ~Query() override;

    std::string source() const override;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
