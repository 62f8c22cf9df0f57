/*
 * Keeps the fields in a std::list so that iterators handed out survive inserts and the removal of
 * other fields. Every lookup walks the list and compares names without regard to case. Public
 * edits run check() first, which throws before anything changes, and then mark the header
 * modified. appendParsed is reserved for the friend parser classes and skips the check. The styled
 * lookups validate the style, fetch the raw value through first or last (which throw
 * HeaderNotFound), and pass it through stripCommentWhitespace when asked.
 */
#include "libmime/Header.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libmime/HeaderNotFound.h"

namespace tamrix {
namespace mime {

Header::Header() : m_modified(false)
{
}

Header::Header(const Header& other) = default;

Header& Header::operator=(const Header& other) = default;

Header::~Header() = default;

// A linear scan in which duplicates each count, so two Received fields give 2 when asked for
// "received".
std::size_t Header::count(const std::string& name) const
{
    std::size_t n = 0;
    for (const Field& field : m_fields)
        if (base::equalNoCase(field.first, name))
            ++n;
    return n;
}

bool Header::has(const std::string& name) const
{
    return findFirst(name) != nullptr;
}

void Header::all(const std::string& name, std::vector<std::string>& values) const
{
    values.clear();
    for (const Field& field : m_fields)
        if (base::equalNoCase(field.first, name))
            values.push_back(field.second);
}

// Returns a pointer into the list that stays valid until that field is erased, or null when no
// field matches.
const Header::Field* Header::findFirst(const std::string& name) const
{
    for (const Field& field : m_fields)
        if (base::equalNoCase(field.first, name))
            return &field;
    return nullptr;
}

// Walks backwards, so the last of several duplicates is found first.
const Header::Field* Header::findLast(const std::string& name) const
{
    for (auto i = m_fields.rbegin(); i != m_fields.rend(); ++i)
        if (base::equalNoCase(i->first, name))
            return &*i;
    return nullptr;
}

const std::string& Header::first(const std::string& name) const
{
    const Field* field = findFirst(name);
    if (!field)
        throw HeaderNotFound(name, __FILE__, __LINE__);
    return field->second;
}

const std::string& Header::last(const std::string& name) const
{
    const Field* field = findLast(name);
    if (!field)
        throw HeaderNotFound(name, __FILE__, __LINE__);
    return field->second;
}

namespace {

// Both enumerators return inside the switch, so reaching the end means a value outside the enum,
// which the assertion reports.
std::string styled(const std::string& value, HeaderStyle style)
{
    switch (style) {
    case STYLE_RAW:
        return value;
    case STYLE_STRIPPED:
        return Header::stripCommentWhitespace(value);
    }
    TAMRIX_FAIL("Invalid header style");
}

// Checked before the lookup, so a bad style fails the assertion even when the name is missing,
// rather than throwing HeaderNotFound.
void checkStyle(HeaderStyle style)
{
    if (style != STYLE_RAW && style != STYLE_STRIPPED)
        TAMRIX_FAIL("Invalid header style");
}

} // namespace

std::string Header::first(const std::string& name, HeaderStyle style) const
{
    checkStyle(style);
    // Returns a copy, since a stripped value has no stored string to refer to.
    return styled(first(name), style);
}

std::string Header::last(const std::string& name, HeaderStyle style) const
{
    checkStyle(style);
    return styled(last(name), style);
}

// Bytes are taken as unsigned so that values above 127 are rejected rather than compared as
// negative. For example, "X-Tag" passes, while "X Tag" and "Subject:" fail.
bool Header::isValidName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 127 || c == ':')
            return false;
    return true;
}

bool Header::isValidValue(const std::string& value)
{
    const std::size_t n = value.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = value[i];
        if (c == '\0')
            return false;
        if (c != '\r' && c != '\n')
            continue;
        // CR LF counts as one break: the index moves to the LF, so the test below looks at the
        // character after the pair. For "a\r\n b", i moves from 1 to 2 and value[3] is a blank, so
        // it passes; "a\r\n" ends after the break and fails.
        if (c == '\r' && i + 1 < n && value[i + 1] == '\n')
            ++i;
        // A line break is only allowed as folding: the next line must start
        // with a blank or a tab, or it would become a field or body line.
        if (i + 1 >= n || (value[i + 1] != ' ' && value[i + 1] != '\t'))
            return false;
    }
    return true;
}

void Header::check(const std::string& name, const std::string& value)
{
    if (!isValidName(name))
        throw debug::InvalidArgumentException("Invalid header name", __FILE__, __LINE__);
    if (!isValidValue(value))
        throw debug::InvalidArgumentException("Invalid header value", __FILE__, __LINE__);
}

void Header::append(const std::string& name, const std::string& value)
{
    // Checked first, so an invalid field throws before the list or the flag changes.
    check(name, value);
    m_fields.emplace_back(name, value);
    m_modified = true;
}

void Header::appendParsed(std::string&& name, std::string&& value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
    m_modified = true;
}

void Header::prepend(const std::string& name, const std::string& value)
{
    check(name, value);
    m_fields.emplace_front(name, value);
    m_modified = true;
}

Header::iterator Header::insert(iterator position, const std::string& name, const std::string& value)
{
    check(name, value);
    iterator field = m_fields.emplace(position, name, value);
    m_modified = true;
    return field;
}

void Header::remove(const std::string& name)
{
    bool removed = false;
    for (iterator i = m_fields.begin(); i != m_fields.end();) {
        if (base::equalNoCase(i->first, name)) {
            // erase returns the following element, so the loop advances without an increment.
            i = m_fields.erase(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        m_modified = true;
}

void Header::replace(const std::string& name, const std::string& value)
{
    check(name, value);
    // Built first, so that a failed allocation leaves the header unchanged.
    Fields replacement;
    replacement.emplace_back(name, value);
    bool placed = false;
    // Every match is erased, and the one prepared node is spliced in where the first match stood.
    // For example, A, X, B, X with name X becomes A, X', B. Splicing moves the node without
    // allocating.
    for (iterator i = m_fields.begin(); i != m_fields.end();) {
        if (!base::equalNoCase(i->first, name)) {
            ++i;
            continue;
        }
        i = m_fields.erase(i);
        if (!placed) {
            m_fields.splice(i, replacement);
            placed = true;
        }
    }
    // With no match, the new field goes last, as append would put it.
    if (!placed)
        m_fields.splice(m_fields.end(), replacement);
    // Set even when the new value equals the old one.
    m_modified = true;
}

void Header::clear()
{
    m_fields.clear();
    m_modified = true;
}

void Header::swap(Header& other)
{
    m_fields.swap(other.m_fields);
    m_modified = true;
    other.m_modified = true;
}

// Makes one pass that copies characters and rewrites only outside quotes. Worked example: "a
// (note)\r\n  b" gives "a", the comment becomes "a ", the CR is dropped, the LF trims and adds one
// blank, the blanks after it are skipped, and the result is "a b".
std::string Header::stripCommentWhitespace(const std::string& text)
{
    const base::AnyOf isWhitespace(base::WHITESPACE);
    std::string result;
    result.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && isWhitespace(text[i]))
        ++i;
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            base::trimRightInPlace(result, base::WHITESPACE);
            result.push_back(' ');
            ++i;
            while (i < n && isWhitespace(text[i]))
                ++i;
        } else if (c == '\r') {
            ++i;
        } else if (c == '"') {
            result.push_back(c);
            ++i;
            while (i < n) {
                const char q = text[i++];
                result.push_back(q);
                if (q == '"')
                    break;
                if (q == '\\' && i < n)
                    result.push_back(text[i++]);
            }
        } else if (c == '(') {
            base::trimRightInPlace(result, base::WHITESPACE);
            result.push_back(' ');
            ++i;
            unsigned long depth = 1;
            while (i < n && depth > 0) {
                const char d = text[i++];
                if (d == '(')
                    ++depth;
                else if (d == ')')
                    --depth;
                else if (d == '\\' && i < n)
                    ++i;
            }
        } else if (c == '\\') {
            result.push_back(c);
            ++i;
            if (i < n)
                result.push_back(text[i++]);
        } else {
            result.push_back(c);
            ++i;
        }
    }
    // Removes the blank that a comment or fold at the end left behind.
    base::trimRightInPlace(result, base::WHITESPACE);
    return result;
}

} // namespace mime
} // namespace tamrix
