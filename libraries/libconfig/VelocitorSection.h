// The keywords of a velocitor section, filling the policy-service client's
// settings: "server" lines add servers by priority (port 11223 where none
// is written), "datatimeout" sets the time-out of one exchange, a bare
// number counting seconds, "maxpoolsize" and "maxconnections" both set the
// most connections (the later line wins), and a nested <setup> block adds
// name/value pairs for the setup exchange, each line two quoted strings; a
// name already present keeps its value, so the caller's presets cannot be
// changed from the file. Given the settings to fill and the section name.
// Value errors carry the keyword's name ("MaxPoolSize: Number expected");
// unknown keywords and nested blocks other than <setup> fail as in
// section_shim.
//
// velocitor_setup_section reads one <setup> ... </setup> block (tags in any
// case) into the map; velocitor_setup_kvp reads one line's pair. Inside the
// block a mismatch stays a MatchFailed ("Quote expected", "whitespace
// expected", "newline expected"); the section around it makes it hard. The
// end of input and another block's closing tag fail as in open_section.
#pragma once

#include "libconfig/SectionShim.h"
#include "libvelocitor/ClientPoolConfig.h"

#include <string>
#include <utility>

namespace tamrix {
namespace config {
namespace input_shims {

class velocitor_section : public section_shim {
public:
    static constexpr unsigned short DEFAULT_PORT = velocitor::ClientPoolConfig::DEFAULT_PORT;

    velocitor_section(velocitor::ClientPoolConfig& config, const std::string& name);
    ~velocitor_section() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    velocitor::ClientPoolConfig& m_config;
};

class velocitor_setup_section : public io::input_shim {
public:
    explicit velocitor_setup_section(velocitor::ClientPoolConfig::Setup& setup) : m_setup(setup) {}
    void parse(io::InputStream& stream) const override;

private:
    velocitor::ClientPoolConfig::Setup& m_setup;
};

class velocitor_setup_kvp : public io::input_shim {
public:
    explicit velocitor_setup_kvp(std::pair<std::string, std::string>& pair) : m_pair(pair) {}
    void parse(io::InputStream& stream) const override;

private:
    std::pair<std::string, std::string>& m_pair;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
