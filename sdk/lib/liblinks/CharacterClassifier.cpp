#include "liblinks/CharacterClassifier.h"

namespace tamrix {
namespace links {

CharacterClassifier::~CharacterClassifier() = default;

} // namespace links
} // namespace tamrix
