// Builders of DNS wire messages for the parser and cache tests: hex text to
// bytes, names as labels, records and whole answers. Only what the tests
// need: no compression unless written by hand in hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace test {

// Hex digits to bytes; blanks are ignored.
inline std::string fromHex(const std::string& hex)
{
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

inline std::string u16(unsigned int value)
{
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

inline std::string u32(std::uint32_t value) { return u16(value >> 16) + u16(value & 0xFFFF); }

// A dotted name as length-prefixed labels and the root label.
inline std::string wireName(const std::string& dotted)
{
    std::string out;
    std::string::size_type start = 0;
    while (start < dotted.size()) {
        std::string::size_type dot = dotted.find('.', start);
        if (dot == std::string::npos)
            dot = dotted.size();
        out.push_back(static_cast<char>(dot - start));
        out += dotted.substr(start, dot - start);
        start = dot + 1;
    }
    out.push_back('\0');
    return out;
}

inline std::string record(const std::string& owner, unsigned int type, std::uint32_t ttl,
                          const std::string& data, unsigned int klass = 1)
{
    return wireName(owner) + u16(type) + u16(klass) + u32(ttl) + u16(static_cast<unsigned int>(data.size())) +
           data;
}

inline std::string soaData(std::uint32_t minimum)
{
    return wireName("ns.test") + wireName("admin.test") + u32(1) + u32(7200) + u32(900) + u32(86400) +
           u32(minimum);
}

inline std::string mxData(unsigned int preference, const std::string& exchange)
{
    return u16(preference) + wireName(exchange);
}

// A reply to one question with the given sections.
inline std::string message(const std::string& qname, unsigned int qtype, const std::vector<std::string>& answers,
                           const std::vector<std::string>& authorities = {},
                           const std::vector<std::string>& additionals = {})
{
    std::string out = u16(0x1234) + u16(0x8180) + u16(1) + u16(static_cast<unsigned int>(answers.size())) +
                      u16(static_cast<unsigned int>(authorities.size())) +
                      u16(static_cast<unsigned int>(additionals.size()));
    out += wireName(qname) + u16(qtype) + u16(1);
    for (const std::string& r : answers)
        out += r;
    for (const std::string& r : authorities)
        out += r;
    for (const std::string& r : additionals)
        out += r;
    return out;
}

inline const unsigned char* bytesOf(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace test
} // namespace dns
} // namespace tamrix
