/*
 * Registers the seven carried fields of one link's record. The record is nested, so no base
 * registration or type code comes first.
 */
#include "libsvproto/LinkData.h"

namespace tamrix {
namespace svproto {

LinkData::LinkData() = default;

LinkData::~LinkData() = default;

void LinkData::enregisterAll()
{
    enregister(522, decidingFlags);
    enregister(900, carried900);
    enregister(901, carried901);
    enregister(402, carried402);
    enregister(523, carried523);
    enregister(551, carried551);
    enregister(903, carried903);
}

} // namespace svproto
} // namespace tamrix
