/*
 * Starts a status record with its numeric fields at zero and its type TYPE_UNKNOWN; clear()
 * assigns a fresh record and swap() exchanges two whole records.
 */
#include "libio/Stat.h"

#include <utility>

namespace tamrix {
namespace io {

Stat::Stat()
    : device(0), inode(0), links(0), type(TYPE_UNKNOWN), uid(0), gid(0), rdev(0), size(0),
      blockSize(0), blocks(0)
{
}

void Stat::clear()
{
    *this = Stat();
}

void Stat::swap(Stat& other)
{
    std::swap(*this, other);
}

} // namespace io
} // namespace tamrix
