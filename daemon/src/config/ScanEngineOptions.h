// The "Scan engine options" group of the command line: the spam engine's
// own options (servers, SOCKS proxy), -t/--threads NUM (the arbiter's
// worker threads, 0 to 2147483647) and the hidden --id-prefix PREFIX of
// the engine's mail ids. Given the parser to register on; evaluate()
// applies the options given over what the file set; what the scan
// configuration refuses is its exception.
#pragma once

#include "libsdkpp/SpamEngineOptions.h"
#include "libutil/IntOption.h"
#include "libutil/StringOption.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

class ScanEngineOptions : public sdkpp::SpamEngineOptions {
public:
    explicit ScanEngineOptions(util::Getopt& getopt);

    void evaluate(Config& config) const;

private:
    util::IntOption m_threads;
    util::StringOption m_idPrefix;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
