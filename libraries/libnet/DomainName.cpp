/*
 * Labels are kept top-level first, so the vector's end is the leftmost label. Parsing reverses the
 * split pieces, up, down and prepend work at the end, and toString joins in reverse to restore the
 * written order.
 */
#include "libnet/DomainName.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <algorithm>

namespace tamrix {
namespace net {

const DomainName ANY_DOMAIN;

DomainName::DomainName(const std::string& text)
{
    if (text.empty())
        return;
    std::vector<std::string> pieces;
    base::splitString(base::lowercase(text), pieces, ".", base::BitFlags<base::SplitStringOptions>());
    // One trailing dot names the root explicitly.
    if (pieces.back().empty())
        pieces.pop_back();
    for (const std::string& piece : pieces) {
        if (piece.empty())
            throw debug::InvalidArgumentException("empty subdomain", __FILE__, __LINE__);
    }
    m_labels.assign(pieces.rbegin(), pieces.rend());
}

void DomainName::swap(DomainName& other)
{
    m_labels.swap(other.m_labels);
}

void DomainName::clear()
{
    m_labels.clear();
}

void DomainName::up()
{
    TAMRIX_ASSERT(!m_labels.empty());
    m_labels.pop_back();
}

void DomainName::down(const std::string& label)
{
    if (label.empty())
        throw debug::InvalidArgumentException("empty subdomain", __FILE__, __LINE__);
    m_labels.push_back(base::lowercase(label));
}

void DomainName::prepend(const DomainName& other)
{
    // The other name's labels go after this name's, hence leftmost when printed: x.y prepended to
    // b.c stores c, b, y, x.
    m_labels.insert(m_labels.end(), other.m_labels.begin(), other.m_labels.end());
}

bool DomainName::contains(const DomainName& other) const
{
    // True when this name's labels are a prefix of the other's: b.c (c, b) contains a.b.c (c, b,
    // a), and the empty name is a prefix of every list.
    return m_labels.size() <= other.m_labels.size() &&
           std::equal(m_labels.begin(), m_labels.end(), other.m_labels.begin());
}

std::string DomainName::toString() const
{
    return base::join(m_labels.rbegin(), m_labels.rend(), ".");
}

bool operator==(const DomainName& a, const DomainName& b)
{
    return a.m_labels == b.m_labels;
}

bool operator!=(const DomainName& a, const DomainName& b)
{
    return !(a == b);
}

// Compares label by label from the top down, so b.c sorts before a.b.c as a proper prefix.
bool operator<(const DomainName& a, const DomainName& b)
{
    // std::string compares its characters as unsigned bytes.
    return a.m_labels < b.m_labels;
}

} // namespace net
} // namespace tamrix
