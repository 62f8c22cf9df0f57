// The root of the nine policy queries: every policy question about a
// connection, sender or recipient is asked through one of them, and each
// implementation names the service that answers it. Given nothing; produces
// the name of the answering service. Implementations may be called from many
// threads and fibers at once and lock whatever mutable state they keep; an
// operation that cannot be answered throws a debug::Exception.
#pragma once

#include "libbase/Virtual.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

class Query : public base::Virtual {
public:
    ~Query() override;

    // The answering service ("configuration" for the configuration file),
    // written into the log when a query fails.
    virtual std::string source() const = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
