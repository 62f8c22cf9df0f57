#include "libsvproto/MemberCodec.h"

namespace tamrix {
namespace svproto {

MemberCodec::~MemberCodec() = default;

} // namespace svproto
} // namespace tamrix
