#include "liblinks/LinkTextLess.h"

namespace tamrix {
namespace links {

// std::string compares through char_traits<char>, whose compare works on
// unsigned bytes, a proper prefix first.
bool LinkTextLess::operator()(const svproto::Uri& a, const svproto::Uri& b) const
{
    return a.text.compare(b.text) < 0;
}

} // namespace links
} // namespace tamrix
