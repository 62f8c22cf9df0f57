// The base of every command-line option object. The parser hands an option
// the argument entries that follow its name and the option takes what it
// needs: parseLong and parseShort (given the name or letter used) pass on to
// parse, which returns how many entries it took (one for a value, none for a
// flag). reset() returns the option to its unparsed state. Value errors are
// thrown as debug::Exception ("Missing parameter", "Invalid argument", ...);
// the parser adds the option's name to them. A failing parse leaves the
// option's value as it was.
#pragma once

#include "libbase/Virtual.h"
#include "libutil/OptionHelp.h"

#include <string>
#include <vector>

namespace tamrix {
namespace util {

class OptionBase : public base::Virtual {
public:
    explicit OptionBase(const OptionHelp& help);
    ~OptionBase() override;

    const std::string& help() const { return m_help; }
    const std::vector<std::string>& parameters() const { return m_parameters; }

    // name: the long name as typed after the dashes (lower-cased when the
    // parser ignores case); args: the entries after the option's argument.
    virtual unsigned int parseLong(const std::string& name, const char* const* args,
                                   unsigned int count);
    virtual unsigned int parseShort(char letter, const char* const* args, unsigned int count);
    virtual void reset() = 0;
    virtual unsigned int parse(const char* const* args, unsigned int count) = 0;

protected:
    // The first entry, or "Missing parameter" when there is none.
    static std::string parameter(const char* const* args, unsigned int count);

private:
    std::string m_help;
    std::vector<std::string> m_parameters;
};

} // namespace util
} // namespace tamrix
