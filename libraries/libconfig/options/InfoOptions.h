// The "Informational options (program exits after output)" group of the
// command line: -h/--help, -V/--version, --vcsid and --compiler. Given the
// parser to register on; a subclass supplies the version and repository
// texts. evaluate() prints, on standard output and in that order, what was
// asked for and tells whether it printed anything; the caller then ends
// the process.
#pragma once

#include "libbase/Virtual.h"
#include "libutil/BoolOption.h"
#include "libutil/Getopt.h"

namespace tamrix {
namespace io {
class OutputStream;
}
namespace config {
namespace options {

class InfoOptions : public base::Virtual {
public:
    explicit InfoOptions(util::Getopt& getopt);
    ~InfoOptions() override;
    InfoOptions(const InfoOptions&) = delete;
    InfoOptions& operator=(const InfoOptions&) = delete;

    util::Getopt::Section& section() { return m_section; }

    virtual bool evaluate();
    virtual void showHelp(io::OutputStream& stream);
    virtual void showVersion(io::OutputStream& stream) = 0;
    virtual void showVersionControl(io::OutputStream& stream) = 0;
    virtual void showCompiler(io::OutputStream& stream);

    // As evaluate(), printing into the stream given.
    bool evaluate(io::OutputStream& stream);

private:
    util::Getopt& m_getopt;
    util::Getopt::Section& m_section;
    util::BoolOption m_help;
    util::BoolOption m_version;
    util::BoolOption m_vcsid;
    util::BoolOption m_compiler;
};

} // namespace options
} // namespace config
} // namespace tamrix
