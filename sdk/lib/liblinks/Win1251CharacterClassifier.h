// The classifier of Windows-1251 text.
#pragma once

#include "liblinks/SingleByteCharacterClassifier.h"

namespace tamrix {
namespace links {

class Win1251CharacterClassifier : public SingleByteCharacterClassifier {
public:
    Win1251CharacterClassifier();
    ~Win1251CharacterClassifier() override;
};

} // namespace links
} // namespace tamrix
