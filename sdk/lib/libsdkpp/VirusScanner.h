// Whether the antivirus daemon may scan one request's mail.
#pragma once

namespace tamrix {
namespace sdkpp {

enum VirusScanner {
    VIRUS_SCANNER_NONE = 0,
    VIRUS_SCANNER_ANTIVIR = 1
};

} // namespace sdkpp
} // namespace tamrix
