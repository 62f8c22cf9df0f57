// The classifier of KOI8-R text.
#pragma once

#include "liblinks/SingleByteCharacterClassifier.h"

namespace tamrix {
namespace links {

class Koi8rCharacterClassifier : public SingleByteCharacterClassifier {
public:
    Koi8rCharacterClassifier();
    ~Koi8rCharacterClassifier() override;
};

} // namespace links
} // namespace tamrix
