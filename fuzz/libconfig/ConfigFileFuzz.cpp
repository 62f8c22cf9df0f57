// Fuzz target of the configuration-file framework: the input is one
// in-memory file read by a small grammar of sections, nested blocks and
// keyword lines with the value grammars, and the daemon and logging
// sections. Its includes resolve inside a private temporary directory
// that holds a plain file "a" and a file "loop" that includes itself; an
// input that could name anything outside it (a "/" , "." or "\" after the
// word include) is skipped. Every outcome but a parse, an io::ParseFailed
// or the refusals of a regular expression or a domain name that the grammar
// accepted is a fault.
#include "libconfig/BadDirective.h"
#include "libconfig/Boolean.h"
#include "libconfig/DaemonSection.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/IpAddressRange.h"
#include "libconfig/IpMask.h"
#include "libconfig/IpPort.h"
#include "libconfig/LoggingSection.h"
#include "libconfig/Mailtype.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/Regex.h"
#include "libconfig/Timeout.h"
#include "libconfig/ConfigFileShim.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/QuotedString.h"
#include "libconfig/SectionShim.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

// The block allowed inside an outer block: it handles only the keyword "value", read as one quoted
// string on its own line, and passes every other keyword to the base shim.
class Inner : public cfg::section_shim {
public:
    Inner() : section_shim("inner") {}
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override
    {
        if (keyword != "value")
            return section_shim::parseCommand(keyword, stream);
        std::string text;
        stream >> cfg::value_line(cfg::quoted_string(text), "Value");
    }
};

// One keyword for each value grammar. Each value is read into a local that is dropped at once, so
// only the parsing and the exceptions it throws are exercised. Keywords without a branch, and
// every subsection but "inner", go to the base shim.
class Outer : public cfg::section_shim {
public:
    Outer() : section_shim("outer") {}
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override
    {
        if (keyword == "name") {
            std::string text;
            stream >> cfg::value_line(cfg::quoted_string(text), "Name");
        } else if (keyword == "path") {
            io::Path path;
            stream >> cfg::value_line(cfg::quoted_path(path), "Path");
        } else if (keyword == "timeout") {
            double seconds = 0;
            stream >> cfg::value_line(cfg::timeout(seconds), "Timeout");
        } else if (keyword == "network") {
            net::Netmask mask;
            stream >> cfg::value_line(cfg::ip_mask(mask, cfg::BOTH_IP_VERSIONS), "Network");
        } else if (keyword == "listen") {
            net::SocketAddress address;
            stream >> cfg::value_line(cfg::ip_port(address, cfg::BOTH_IP_VERSIONS), "Listen");
        } else if (keyword == "range") {
            net::IpAddress low, high;
            stream >> cfg::value_line(cfg::ip_address_range(low, high), "Range");
        } else if (keyword == "server") {
            std::string host;
            unsigned short port = 0;
            std::uint32_t priority = 0;
            stream >> cfg::value_line(cfg::priority_server(host, port, priority), "Server");
        } else if (keyword == "domain") {
            net::DomainName name;
            base::BitFlags<net::DomainScopeFlags> flags;
            stream >> cfg::value_line(cfg::domain_wildcard(name, flags), "Domain");
        } else if (keyword == "enable") {
            bool value = false;
            stream >> cfg::value_line(cfg::boolean(value), "Enable");
        } else if (keyword == "type") {
            base::MailType type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
            stream >> cfg::value_line(cfg::mailtype(type), "Type");
        } else if (keyword == "pattern") {
            base::Regex regex;
            stream >> cfg::value_line(cfg::regex(regex), "Pattern");
        } else {
            section_shim::parseCommand(keyword, stream);
        }
    }
    // Only "inner" may nest here. Any other subsection name is left for the base shim to handle.
    void parseSubsection(const std::string& name, io::InputStream& stream) const override
    {
        if (name != "inner")
            return section_shim::parseSubsection(name, stream);
        stream >> Inner();
    }
};

// A section and a message that parseFragment sets into each logging configuration, so the logging
// grammar runs against a configuration that holds one of each.
const log::SectionName SECTION_TEST(log::Range::ALL, log::SectionInfo{"test"});
const log::MessageName MESSAGE_TEST("text %(x)", log::MessageInfo{"test-message", SECTION_TEST,
                                                                   log::levels::INFO});

class Grammar : public cfg::config_file_shim {
public:
    // An empty stream returns without reading anything. Otherwise the fragment is tried as an
    // outer block, then the daemon section "general", then the logging section, with
    // cfg::processing_error as the last alternative.
    void parseFragment(io::InputStream& stream) const override
    {
        if (stream.peek() == -1)
            return;
        // Every configuration here is built fresh for each fragment, so nothing read in one
        // fragment carries over to the next.
        const Outer outer;
        util::DaemonConfig daemonConfig;
        const cfg::daemon_section daemon(daemonConfig, "general");
        log::LogConfig logConfig;
        logConfig.messages.set(MESSAGE_TEST);
        logConfig.sections.set(SECTION_TEST);
        const cfg::logging_section logging(logConfig, log::SyslogConfig());
        namespace shims = io::input_shims;
        const shims::alternate last(logging, cfg::processing_error);
        const shims::alternate middle(daemon, last);
        stream >> shims::alternate(outer, middle);
    }
};

// Declared ahead because removeDirectory needs the path, while directory() registers
// removeDirectory.
const std::string& directory();

// Deletes the two files that directory() wrote, then the directory itself. Runs from atexit.
void removeDirectory()
{
    const std::string& path = directory();
    std::remove((path + "/a").c_str());
    std::remove((path + "/loop").c_str());
    ::rmdir(path.c_str());
}

const std::string& directory()
{
    // Created once, on the first call. mkdtemp rewrites the trailing XXXXXX in place, so
    // "/tmp/configfuzz-XXXXXX" becomes a unique name. A failure aborts, since includes would have
    // nowhere to resolve.
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/configfuzz-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr)
            std::abort();
        // "a" holds one valid outer block for an include to read, and "loop" includes itself,
        // which tests include recursion.
        std::ofstream(pattern + "/a") << "<outer>\nname \"a\"\n</outer>\n";
        std::ofstream(pattern + "/loop") << "include \"loop\"\n";
        return pattern;
    }();
    // Registered once the path is complete, so it runs before the path goes.
    static const int registered = std::atexit(removeDirectory);
    (void)registered;
    return path;
}

// Lower-cases ASCII letters by hand, then finds the first "include". Any '/', '.' or '\' anywhere
// after it rejects the input, including text in later lines: "include \"a\"\nname \"x.y\"" is
// rejected because of the dot. Text with no "include" always passes.
bool staysInside(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::string::size_type at = lower.find("include");
    return at == std::string::npos || lower.find_first_of("/.\\", at) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!staysInside(text))
        return 0;
    // The whole input is served from memory, so nothing on disk is read except through includes.
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    Grammar grammar;
    try {
        // The stream is parsed as the file "main" in the temporary directory, so an include of "a"
        // or "loop" resolves to the files written there. That file is never created.
        grammar.parseFile(stream, io::Path(directory() + "/main"));
    } catch (const io::ParseFailed&) {
    } catch (const base::InvalidRegexPattern&) {
        // A pattern the expression library refuses is no parse failure.
    } catch (const debug::InvalidArgumentException&) {
        // Neither is a name that the domain-name type refuses.
    }
    // Whether parsing succeeded or threw one of the expected exceptions, the grammar must hold no
    // file name afterwards. A name still held aborts the run as a fault.
    if (!grammar.filename().empty())
        std::abort();
    return 0;
}
