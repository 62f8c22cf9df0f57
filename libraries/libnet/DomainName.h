// A domain name as a list of lower-case labels, stored from the top-level
// label down (a.b.c is held as c, b, a). The empty name stands for any
// domain and contains every name. Parsing is lenient: case is folded, one
// trailing dot is allowed, and only empty labels are refused, with
// debug::InvalidArgumentException "empty subdomain". Ordered so that a name
// sorts before its subdomains.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace net {

class DomainName {
public:
    DomainName() = default;
    explicit DomainName(const std::string& text);

    void swap(DomainName& other);
    void clear();
    bool empty() const { return m_labels.empty(); }
    std::size_t size() const { return m_labels.size(); }

    // Drops the leftmost label: a.b.c becomes b.c. Asserts a label is left.
    void up();
    // Adds a new leftmost label, lower-cased and not split at dots.
    void down(const std::string& label);
    // Puts the whole other name in front: x.y before b.c gives x.y.b.c.
    void prepend(const DomainName& other);
    // True for this name itself and every name below it.
    bool contains(const DomainName& other) const;

    std::string toString() const;

private:
    friend bool operator==(const DomainName& a, const DomainName& b);
    friend bool operator<(const DomainName& a, const DomainName& b);

    std::vector<std::string> m_labels;
};

bool operator==(const DomainName& a, const DomainName& b);
bool operator!=(const DomainName& a, const DomainName& b);
bool operator<(const DomainName& a, const DomainName& b);

// The empty name: any domain.
extern const DomainName ANY_DOMAIN;

} // namespace net
} // namespace tamrix
