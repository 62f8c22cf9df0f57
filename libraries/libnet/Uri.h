// A URI split into scheme, host, path and query, and put together again.
// Given any text: the scheme is what stands before "://", the host runs up
// to the next "/" (a port, user part or bracketed IPv6 literal stays part
// of it), the path from that "/" up to the first "?", the query after it.
// Nothing is decoded, validated or normalised, and nothing fails. Hosts
// compare without regard to letter case, the other parts byte by byte.
#pragma once

#include <string>

namespace tamrix {
namespace net {

class Uri {
public:
    // The empty URI: path "/", everything else empty.
    Uri();
    explicit Uri(const std::string& text);

    const std::string& protocol() const { return m_protocol; }
    const std::string& host() const { return m_host; }
    const std::string& path() const { return m_path; }
    const std::string& query() const { return m_query; }

    void setProtocol(const std::string& protocol) { m_protocol = protocol; }
    void setHost(const std::string& host) { m_host = host; }
    void setPath(const std::string& path) { m_path = path; }
    void setQuery(const std::string& query) { m_query = query; }

    // A host without a scheme is written with "http://".
    std::string toString() const;

    void clear();
    bool empty() const;
    void swap(Uri& other);

private:
    std::string m_protocol;
    std::string m_host;
    std::string m_path;
    std::string m_query;
};

bool operator==(const Uri& a, const Uri& b);
bool operator!=(const Uri& a, const Uri& b);
// Field by field in the order scheme, host, path, query.
bool operator<(const Uri& a, const Uri& b);

} // namespace net
} // namespace tamrix
