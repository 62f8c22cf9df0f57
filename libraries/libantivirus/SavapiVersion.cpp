/*
 * Reads and writes the four-number version. parse() builds a small grammar from the input-shim
 * combinators, with each number shim writing straight into the result's numbers array, and hands
 * it to io::parse. toString() and the equality operators walk all four numbers in order.
 */
#include "libantivirus/SavapiVersion.h"

#include "libbase/Convert.h"
#include "libio/InputShim.h"
#include "libio/InputShims.h"

namespace tamrix {
namespace antivirus {

SavapiVersion SavapiVersion::parse(const std::string& text)
{
    using namespace io::input_shims;
    SavapiVersion version;
    const literal dot(".");
    const integer<std::uint16_t> first(version.numbers[0]);
    const integer<std::uint16_t> second(version.numbers[1]);
    const integer<std::uint16_t> third(version.numbers[2]);
    const integer<std::uint16_t> fourth(version.numbers[3]);
    // The grammar is number "." number "." number, then optionally "." and a number. For "7.11.2"
    // the optional part matches nothing, so numbers[3] keeps its default 0.
    const sequential dotFourth(dot, fourth);
    const optional lastPart(dotFourth);
    const sequential s1(first, dot);
    const sequential s2(s1, second);
    const sequential s3(s2, dot);
    const sequential s4(s3, third);
    const sequential all(s4, lastPart);
    io::parse(text, all);
    return version;
}

std::string SavapiVersion::toString() const
{
    std::string text;
    for (unsigned int n = 0; n < PARTS; ++n) {
        if (n)
            text += '.';
        text += base::itostr<std::uint16_t>(numbers[n], 10, 0);
    }
    return text;
}

bool operator==(const SavapiVersion& a, const SavapiVersion& b)
{
    for (unsigned int n = 0; n < SavapiVersion::PARTS; ++n)
        if (a.numbers[n] != b.numbers[n])
            return false;
    return true;
}

bool operator!=(const SavapiVersion& a, const SavapiVersion& b)
{
    return !(a == b);
}

} // namespace antivirus
} // namespace tamrix
