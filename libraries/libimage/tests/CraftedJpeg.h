// JPEGs of a few hundred bytes whose frame claims a large image and whose
// scans carry no entropy data, as an attacker writes them: libjpeg still
// visits every block of each scan, and with a restart interval it looks
// for a marker, finds none and resynchronises after every interval.
#pragma once

#include <string>

namespace tamrix {
namespace image {
namespace test {

struct CraftedJpeg {
    int width;
    int height;
    // 1 (gray) or 3, all at full resolution.
    int components;
    bool progressive;
    bool arithmetic;
    // A progressive image's scans: an interleaved DC scan, then AC scans
    // of the first component over the whole band (libjpeg warns of each
    // repeated one and reads it all the same). A sequential image has one
    // interleaved scan.
    int scans;
    // In MCUs; 0 for none.
    int restartInterval;
};

inline std::string jpegWord(int value)
{
    return std::string(1, static_cast<char>((value >> 8) & 0xFF)) + static_cast<char>(value & 0xFF);
}

inline std::string jpegSegment(unsigned char marker, const std::string& body)
{
    return std::string(1, '\xFF') + static_cast<char>(marker) + jpegWord(static_cast<int>(body.size()) + 2) + body;
}

inline std::string craftedJpeg(const CraftedJpeg& c)
{
    std::string jpeg("\xFF\xD8", 2);
    jpeg += jpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    const unsigned char frame = c.progressive ? (c.arithmetic ? 0xCA : 0xC2) : (c.arithmetic ? 0xC9 : 0xC0);
    std::string sof = std::string(1, '\x08') + jpegWord(c.height) + jpegWord(c.width) + static_cast<char>(c.components);
    for (int i = 1; i <= c.components; ++i)
        sof += std::string(1, static_cast<char>(i)) + '\x11' + '\0';
    jpeg += jpegSegment(frame, sof);
    if (!c.arithmetic) {
        // DC and AC table 0: a single code of one bit, for the symbol 0.
        for (const char tableClass : {'\x00', '\x10'})
            jpeg += jpegSegment(0xC4, std::string(1, tableClass) + '\x01' + std::string(16, '\0'));
    }
    if (c.restartInterval)
        jpeg += jpegSegment(0xDD, jpegWord(c.restartInterval));
    std::string all(1, static_cast<char>(c.components));
    for (int i = 1; i <= c.components; ++i)
        all += std::string(1, static_cast<char>(i)) + '\0';
    jpeg += jpegSegment(0xDA, all + std::string(1, '\0') + (c.progressive ? '\0' : '\x3F') + '\0');
    for (int scan = 1; c.progressive && scan < c.scans; ++scan)
        jpeg += jpegSegment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
    return jpeg + std::string("\xFF\xD9", 2);
}

} // namespace test
} // namespace image
} // namespace tamrix
