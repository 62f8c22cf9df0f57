// Where the key files of the classification-database sessions are read
// from: the client's RSA private key and the server's RSA public key, both
// or neither. The configuration file's <spamengine> section names them; a
// relative path is taken below the file's directory. Read by
// Config::loadFiles(); the keys then live in the scan configuration.
#pragma once

#include "libbase/Maybe.h"
#include "libio/Path.h"

namespace tamrix {
namespace sorvane {
namespace config {

struct SvdbKeyFiles {
    base::Maybe<io::Path> client;
    base::Maybe<io::Path> server;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
