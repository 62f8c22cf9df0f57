// Tells the telephone-number extractor, byte by byte, what the text's code
// page makes of its bytes: whether the last complete character is the
// Cyrillic letter I (an enumeration word, which ends a number), whether the
// last byte does not finish a character (so it costs nothing between
// digits), and which letters look like digits. One classifier per search
// call and code page; nothing here fails.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace links {

class CharacterClassifier : public base::Virtual {
public:
    ~CharacterClassifier() override;

    virtual void feed(unsigned char byte) = 0;
    virtual bool isEnumeration() const = 0;
    virtual bool isObfuscation() const = 0;
    // Overwrites byte with the digit that the last complete character looks
    // like; leaves it otherwise.
    virtual void substitute(unsigned char& byte) const = 0;
};

} // namespace links
} // namespace tamrix
