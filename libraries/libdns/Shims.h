// The line-level parser elements shared by the readers of the host's
// resolver files (resolver and host configuration, name-service switch,
// hosts file): horizontal white space, the end of a line with an optional
// comment, a whole line to skip, an IP address and a network with its mask;
// the order letters of a list of source words; and the two helpers that
// read such a file whole into memory and run a grammar over a text. The
// files are read whole so that every choice of a grammar can rewind to the
// start of its line, however long.
// Failures: MatchFailed for a mismatch ("Horizontal whitespace", "End of
// line", "Line", "IP address", "Netmask"); the file reader's IoExceptions
// (the open and read errors, "file too large" past its limit).
#pragma once

#include "libio/InputShim.h"
#include "libnet/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
class Netmask;
}

namespace dns {

// The largest resolver file read, and thus the longest word of one.
const std::size_t MAX_RESOLVER_FILE_SIZE = 1024 * 1024;

// Masks of networks written without one, by the class of the address.
inline constexpr net::IpAddress CLASS_A_MASK{0xFF000000u};
inline constexpr net::IpAddress CLASS_B_MASK{0xFFFF0000u};
inline constexpr net::IpAddress CLASS_C_MASK{0xFFFFFF00u};

// Spaces and tabs, at least minimum of them.
class hws_shim : public io::input_shim {
public:
    explicit hws_shim(std::uint64_t minimum) : m_minimum(minimum) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint64_t m_minimum;
};

// Optional blanks, an optional "#" comment, then the end of input or a line
// end (carriage returns and a line feed, or a line feed), with the empty
// lines that follow at once.
class eol_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// Everything up to the line end, and the line end; not at the end of input.
class skip_line_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// An IPv4 or IPv6 address text (IPv4 tried first).
class ipaddress_shim : public io::input_shim {
public:
    explicit ipaddress_shim(net::IpAddress& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    net::IpAddress& m_target;
};

// An address, optionally "/" and a mask written as an address; without one
// the mask follows the class of the first byte (0: A, 10: B, 11: C).
class netmask_shim : public io::input_shim {
public:
    explicit netmask_shim(net::Netmask& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    net::Netmask& m_target;
};

extern const skip_line_shim skip_line;
extern const hws_shim hws;
extern const eol_shim eol;

// The order letters of a list of source words: the first word equal to
// dnsWord (any letter case) appends "b", the first equal to fileWord "f";
// other words are ignored.
std::string orderLetters(const std::vector<std::string>& words, const std::string& dnsWord,
                         const std::string& fileWord);

// The whole content of a local file of at most limit bytes.
std::string readFile(const std::string& path, std::size_t limit);
// Runs the shim over the text with every position of it reachable by a
// rewind; returns the bytes consumed. The shim's failures pass.
std::uint64_t parseText(const std::string& text, const io::input_shim& shim);

} // namespace dns
} // namespace tamrix
