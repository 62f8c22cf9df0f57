// One key file of the classification-database sessions, read whole: the
// client's RSA private key or the server's RSA public key, as PEM the way
// the openssl tool writes it (PKCS#1 or PKCS#8 private, PKCS#1 or
// SubjectPublicKeyInfo public) or as DER of those forms. Gives the key as
// PKCS#1 DER, the form the engine takes.
//
// A file that cannot be read, is larger than MAX_SVDB_KEY_FILE_SIZE or
// holds no RSA key of the kind asked for throws debug::Exception naming
// the path; no message ever shows the file's bytes.
#pragma once

#include <cstddef>
#include <string>

namespace tamrix {
namespace io {
class Path;
}
namespace sdkpp {

// A PEM private key of 16384 bits takes about 12 KiB.
constexpr std::size_t MAX_SVDB_KEY_FILE_SIZE = 64 * 1024;

enum SvdbKeyKind { SVDB_CLIENT_PRIVATE_KEY, SVDB_SERVER_PUBLIC_KEY };

std::string readSvdbKeyFile(const io::Path& path, SvdbKeyKind kind);

} // namespace sdkpp
} // namespace tamrix
