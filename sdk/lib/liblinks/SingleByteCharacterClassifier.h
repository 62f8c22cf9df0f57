// The classifier of a single-byte Cyrillic code page: every byte is a
// character, so nothing is an obfuscation; a table of the code page names
// the two bytes of the letter I and the two bytes (capital and small) of
// each letter that looks like 0, 3, 4 or 6. Windows-1251 and KOI8-R are the
// two such code pages, each a subclass that only picks its table.
#pragma once

#include "liblinks/CharacterClassifier.h"

namespace tamrix {
namespace links {

class SingleByteCharacterClassifier : public CharacterClassifier {
public:
    // Capital and small letter of a byte pair.
    struct Letter {
        unsigned char capital;
        unsigned char small;
    };
    struct Table {
        Letter enumeration;
        Letter zero;
        Letter three;
        Letter four;
        Letter six;
    };

    explicit SingleByteCharacterClassifier(const Table& table);
    ~SingleByteCharacterClassifier() override;

    void feed(unsigned char byte) override;
    bool isEnumeration() const override;
    bool isObfuscation() const override;
    void substitute(unsigned char& byte) const override;

private:
    const Table& m_table;
    unsigned char m_lastByte;
};

} // namespace links
} // namespace tamrix
