// The "Informational options (program exits after output)" group of the
// command line with the daemon's texts: the help (a usage line, every
// section, and the note on the markers (*) and (+)), the version (product,
// version and the scan library's version, the notice, the compiler and
// build time, the closing line), and the version-control ids (the scan
// library's lines, then "sorvane-smtp: <commit>"). Given the parser to
// register on; evaluate() is the base's.
#pragma once

#include "libconfig/options/InfoOptions.h"

namespace tamrix {
namespace sorvane {
namespace config {

class ShowAndQuitOptions : public tamrix::config::options::InfoOptions {
public:
    explicit ShowAndQuitOptions(util::Getopt& getopt);
    ~ShowAndQuitOptions() override;

    void showHelp(io::OutputStream& stream) override;
    void showVersion(io::OutputStream& stream) override;
    void showVersionControl(io::OutputStream& stream) override;

private:
    util::Getopt& m_getopt;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
