// A revision record of an update response; carried only.
#pragma once

#include "libbase/Timestamp.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace svproto {

class QrlRevision : public virtual SerializableStruct {
public:
    QrlRevision();
    ~QrlRevision() override;

    // 1100: a rule-set revision
    std::uint32_t revision = 0;
    // 1114: carried only
    base::Timestamp time;
    // 1107: rule identifiers
    std::list<std::uint32_t> ruleIds;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
