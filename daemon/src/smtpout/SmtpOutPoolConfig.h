// The settings of one named relay pool: the shared pool settings, the file
// or hashed directory of the pool's own trusted certificates (unset: the
// pool has none of its own; loaded into the shared store when the
// configuration loads its files) and whether the sender's HELO name is
// passed through to the relays instead of the pool's own. A plain record.
#pragma once

#include "common/SmtpOutPoolConfig.h"
#include "libbase/Maybe.h"
#include "libio/Path.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

struct SmtpOutPoolConfig : public common::SmtpOutPoolConfig {
    SmtpOutPoolConfig();

    base::Maybe<io::Path> trustedCertificates;
    bool heloPassthrough;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
