// How the engine's link extraction finds one kind of link in text: a trigger
// expression searched in the whole text, a window around each trigger match in
// which the link expression must match, and the rewriting steps of the links
// found.
#pragma once

#include "libsvproto/LinkTransform.h"
#include "libsvproto/RuleCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace svproto {

class LinkPattern : public virtual SerializableStruct {
public:
    LinkPattern();
    ~LinkPattern() override;

    // 1120: which extractor the pattern drives
    LinkPatternType type{};
    // 1121, at most 8192 bytes: expression of the link itself, case
    // ignored
    std::string pattern;
    // 1123, at most 8192 bytes: expression of the candidates
    std::string trigger;
    // 1124: bytes before the trigger's start where the link may begin
    std::uint32_t before = 0;
    // 1125: bytes after the trigger's start that the window extends
    std::uint32_t after = 0;
    // 1126: rewriting steps, in order
    std::list<LinkTransform> transforms;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
