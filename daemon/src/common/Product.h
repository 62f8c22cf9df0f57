// The daemon's product constants, shared by the version texts, the SMTP
// greeting, the spam engine's product string and the velocitor handshake:
// names, the version of the project, the product id (name, a blank and the
// version) and the version-control id of the build (the commit checked out
// when the build was configured, 40 zeros outside a checkout). Constant
// texts, set before any dynamic initialisation runs.
#pragma once

namespace tamrix {
namespace sorvane {
namespace common {

extern const char* const SORVANE_PRODUCT_NAME; // "Sorvane"
extern const char* const SORVANE_PROGRAM_NAME; // "sorvane"
extern const char* const SORVANE_VERSION;      // "4.0.0"
extern const char* const SORVANE_PRODUCT_ID;   // "Sorvane 4.0.0"
extern const char* const SORVANE_VCSID;        // 40 lower-case hexadecimal digits
// The two closing lines of the version text.
extern const char* const SORVANE_NOTICE;
extern const char* const SORVANE_ADVERT;

} // namespace common
} // namespace sorvane
} // namespace tamrix
