// The classifier of UTF-8 text: decodes code points leniently (a lead byte
// starts a sequence, continuation bytes extend it, a stray continuation
// byte resets it), knows the Cyrillic I as the enumeration letter and eight
// Cyrillic letters that look like the digits 0, 3, 4 and 6.
#pragma once

#include "liblinks/CharacterClassifier.h"

#include <cstdint>

namespace tamrix {
namespace links {

class Utf8CharacterClassifier : public CharacterClassifier {
public:
    Utf8CharacterClassifier();
    ~Utf8CharacterClassifier() override;

    void feed(unsigned char byte) override;
    bool isEnumeration() const override;
    // Inside an unfinished sequence, after a NUL byte or a stray
    // continuation byte.
    bool isObfuscation() const override;
    void substitute(unsigned char& byte) const override;

private:
    std::uint32_t m_codePoint;
    // Continuation bytes still expected.
    std::int32_t m_pending;
};

} // namespace links
} // namespace tamrix
