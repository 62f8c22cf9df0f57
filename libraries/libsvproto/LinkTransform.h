// A rewriting step applied to every link a link pattern finds: every match of
// the expression is replaced.
#pragma once

#include "libsvproto/SerializableStruct.h"

#include <string>

namespace tamrix {
namespace svproto {

class LinkTransform : public virtual SerializableStruct {
public:
    LinkTransform();
    ~LinkTransform() override;

    // 1127, at most 8192 bytes: regular expression
    std::string expression;
    // 1128, at most 8192 bytes: replacement text, may refer to groups
    std::string replacement;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
