// A version of the antivirus daemon, its engine or its signature files:
// four unsigned 16-bit numbers in the order of the dotted text "7.11.2.153"
// (a missing fourth number is 0). parse() reads three numbers separated by
// ".", and a fourth when "." and a number follow; the rest of the text is
// ignored. Any other text fails with io::ParseFailed from the number reader.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace antivirus {

struct SavapiVersion {
    static constexpr unsigned int PARTS = 4;

    SavapiVersion() : numbers{0, 0, 0, 0} {}
    SavapiVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) : numbers{a, b, c, d} {}

    static SavapiVersion parse(const std::string& text);

    std::uint16_t operator[](unsigned int n) const { return numbers[n]; }
    // The four numbers joined by ".".
    std::string toString() const;

    std::uint16_t numbers[PARTS];
};

bool operator==(const SavapiVersion& a, const SavapiVersion& b);
bool operator!=(const SavapiVersion& a, const SavapiVersion& b);

} // namespace antivirus
} // namespace tamrix
