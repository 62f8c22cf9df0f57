// A QRL rule of an update response, addressed by its identifier; a rule
// without conditions deletes the stored rule of that identifier.
#pragma once

#include "libsvproto/QrlCondition.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace svproto {

class QrlRule : public virtual SerializableStruct {
public:
    QrlRule();
    ~QrlRule() override;

    // 1107: the rule's identifier
    std::uint32_t id = 0;
    // 1108: empty in a deletion
    std::list<QrlCondition> conditions;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
