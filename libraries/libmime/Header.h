// The header of one MIME entity: its fields (name, raw value) in the order
// and letter case in which they were parsed or added, duplicates allowed,
// with lookups that ignore the letter case of names, edits, and a flag that
// tells whether the header changed since it was parsed. Values are kept raw:
// a parsed folded field keeps CR LF and the continuation's leading blank.
//
// Fields given through append, prepend, insert and replace are checked, so
// that no caller can smuggle a line of its own into a mail: a name must be
// printable ASCII without blanks or ":", and a value may hold a line break
// (CR LF, CR or LF) only when a blank or tab follows it, and no NUL;
// otherwise debug::InvalidArgumentException "Invalid header name" or
// "Invalid header value" and the header stays as it was. Lookups of a
// missing name by first/last throw HeaderNotFound; a style other than
// STYLE_RAW and STYLE_STRIPPED is an assertion failure "Invalid header
// style". Iterators stay valid across insertions and the removal of other
// fields; changing a field through an iterator bypasses the checks and the
// modified flag.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace mime {

class Email;
class EntityParser;

// A fixed underlying type, so that a wrong value can be checked, not guessed.
enum HeaderStyle : int {
    STYLE_RAW = 0,      // the value as stored
    STYLE_STRIPPED = 1, // the value through stripCommentWhitespace
};

class Header {
public:
    typedef std::pair<std::string, std::string> Field;
    typedef std::list<Field> Fields;
    typedef Fields::iterator iterator;
    typedef Fields::const_iterator const_iterator;
    typedef Fields::reverse_iterator reverse_iterator;
    typedef Fields::const_reverse_iterator const_reverse_iterator;

    Header();
    Header(const Header& other);
    Header& operator=(const Header& other);
    ~Header();

    bool empty() const { return m_fields.empty(); }
    std::size_t size() const { return m_fields.size(); }
    std::size_t count(const std::string& name) const;
    bool has(const std::string& name) const;
    // Clears the list, then appends the raw value of every matching field.
    void all(const std::string& name, std::vector<std::string>& values) const;
    const std::string& first(const std::string& name) const;
    const std::string& last(const std::string& name) const;
    std::string first(const std::string& name, HeaderStyle style) const;
    std::string last(const std::string& name, HeaderStyle style) const;

    iterator begin() { return m_fields.begin(); }
    iterator end() { return m_fields.end(); }
    const_iterator begin() const { return m_fields.begin(); }
    const_iterator end() const { return m_fields.end(); }
    reverse_iterator rbegin() { return m_fields.rbegin(); }
    reverse_iterator rend() { return m_fields.rend(); }
    const_reverse_iterator rbegin() const { return m_fields.rbegin(); }
    const_reverse_iterator rend() const { return m_fields.rend(); }

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    void append(const std::string& name, const std::string& value);
    void prepend(const std::string& name, const std::string& value);
    // Before position; returns the new field.
    iterator insert(iterator position, const std::string& name, const std::string& value);
    // Removes every matching field; the flag is set only when one was removed.
    void remove(const std::string& name);
    // Removes every matching field and puts one new field where the first of
    // them stood, or at the end when there was none.
    void replace(const std::string& name, const std::string& value);
    void clear();
    // Exchanges the fields; both headers become modified.
    void swap(Header& other);

    // The value with comments removed, folding joined by one blank, CRs
    // dropped and the ends trimmed; quoted strings are kept as they are.
    static std::string stripCommentWhitespace(const std::string& text);

    static bool isValidName(const std::string& name);
    static bool isValidValue(const std::string& value);

private:
    friend class Email;
    friend class EntityParser;

    // Parsed fields are taken as they came.
    void appendParsed(std::string&& name, std::string&& value);
    static void check(const std::string& name, const std::string& value);
    const Field* findFirst(const std::string& name) const;
    const Field* findLast(const std::string& name) const;

    Fields m_fields;
    bool m_modified;
};

} // namespace mime
} // namespace tamrix
