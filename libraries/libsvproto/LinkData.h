// The data of one link of a link-data response; read and written, not
// interpreted.
#pragma once

#include "libbase/Timestamp.h"
#include "libsvproto/RuleCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

class LinkData : public virtual SerializableStruct {
public:
    LinkData();
    ~LinkData() override;

    // 522: carried only
    LinkDataDecidingFlags decidingFlags;
    // 900: carried only
    std::uint64_t carried900 = 0;
    // 901: carried only
    std::uint64_t carried901 = 0;
    // 402: carried only
    std::uint32_t carried402 = 0;
    // 523: carried only
    std::uint32_t carried523 = 0;
    // 551: carried only
    base::Timestamp carried551;
    // 903: carried only
    std::string carried903;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
