// Reads the facts of an image similarity code back (bytes 24-31).
#pragma once

#include "libsdkbase/Fingerprint.h"

#include <string>

namespace tamrix {
namespace simcode {

class ImageSimDecorator {
public:
    // An extended code of type 1 or 2.
    static bool isImageSimcode(const sdkbase::Fingerprint& code);

    // debug::InvalidArgumentException "not an image simcode" for any other.
    explicit ImageSimDecorator(const sdkbase::Fingerprint& code);

    int sizeFactor() const { return m_code[24]; }
    int colors() const { return m_code[25]; }
    int colorSaturation() const { return m_code[26]; }
    bool multipage() const { return (m_code[27] & 0x80) != 0; }
    // Bits per pixel; -1 for a depth without its own code.
    int colorDepth() const;
    int fileType() const { return m_code[27] & 0x0F; }
    int codeType() const { return m_code[31]; }
    // Set bits of bytes 0-23.
    int nonZeroBits() const;
    // "GIF 8 bit, multipage" and the like.
    std::string verboseType() const;

private:
    sdkbase::Fingerprint m_code;
};

} // namespace simcode
} // namespace tamrix
