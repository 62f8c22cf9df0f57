/*
 * Splits text into query, scheme, host and path by searching for '?', then "://", then '/', and
 * joins the four parts again in toString. Equality and ordering both compare the host
 * case-insensitively, so the two agree.
 */
#include "libnet/Uri.h"

#include "libbase/StringTools.h"

namespace tamrix {
namespace net {

namespace {

const char* const DEFAULT_PATH = "/";
const char* const SEPARATOR = "://";

} // namespace

Uri::Uri() : m_path(DEFAULT_PATH)
{
}

Uri::Uri(const std::string& text) : m_path(DEFAULT_PATH)
{
    std::string s(text);
    const std::string::size_type question = s.find('?');
    if (question != std::string::npos) {
        m_query = s.substr(question + 1);
        s.erase(question);
    }
    // Too short to hold a scheme and its separator.
    if (s.size() <= 2) {
        // An empty text therefore gives an empty path, not the default "/".
        m_path = s;
        return;
    }
    const std::string::size_type separator = s.find(SEPARATOR);
    if (separator == std::string::npos) {
        m_path = s;
        return;
    }
    m_protocol = s.substr(0, separator);
    // 3 is the length of SEPARATOR.
    const std::string rest = s.substr(separator + 3);
    const std::string::size_type slash = rest.find('/');
    if (slash == std::string::npos) {
        m_host = rest;
        return;
    }
    m_host = rest.substr(0, slash);
    m_path = rest.substr(slash);
}

std::string Uri::toString() const
{
    std::string text;
    if (!m_protocol.empty())
        text = m_protocol + SEPARATOR;
    else if (!m_host.empty())
        text = "http://";
    text += m_host;
    text += m_path;
    if (!m_query.empty()) {
        text += '?';
        text += m_query;
    }
    return text;
}

void Uri::clear()
{
    m_protocol.clear();
    m_host.clear();
    m_path = DEFAULT_PATH;
    m_query.clear();
}

bool Uri::empty() const
{
    return m_protocol.empty() && m_host.empty() && m_query.empty() && m_path == DEFAULT_PATH;
}

void Uri::swap(Uri& other)
{
    m_protocol.swap(other.m_protocol);
    m_host.swap(other.m_host);
    m_path.swap(other.m_path);
    m_query.swap(other.m_query);
}

bool operator==(const Uri& a, const Uri& b)
{
    return a.protocol() == b.protocol() && base::equalNoCase(a.host(), b.host()) && a.path() == b.path() &&
           a.query() == b.query();
}

bool operator!=(const Uri& a, const Uri& b)
{
    return !(a == b);
}

bool operator<(const Uri& a, const Uri& b)
{
    // The parts are compared in turn and the first difference decides; the host is compared
    // case-insensitively, as in operator==.
    int order = a.protocol().compare(b.protocol());
    if (order == 0)
        order = base::compareNoCase(a.host(), b.host());
    if (order == 0)
        order = a.path().compare(b.path());
    if (order == 0)
        order = a.query().compare(b.query());
    return order < 0;
}

} // namespace net
} // namespace tamrix
