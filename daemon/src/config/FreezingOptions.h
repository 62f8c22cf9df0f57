// The "Freezing options" group of the command line: --freezing /
// --no-freezing and --fridge-dir DIR. Given the parser to register on;
// evaluate() copies the options given into the configuration.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/StringOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class FreezingOptions {
public:
    explicit FreezingOptions(util::Getopt& getopt);
    FreezingOptions(const FreezingOptions&) = delete;
    FreezingOptions& operator=(const FreezingOptions&) = delete;

    void evaluate(Config& config) const;

private:
    util::BoolOption m_enable;
    util::StringOption m_directory;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
