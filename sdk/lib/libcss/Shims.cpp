/*
 * Implements the grammar's shims, each reading an io::InputStream and writing through a reference
 * it was built with. css_rules loops over a sheet, skipping separators and @-statement heads
 * before each css_rule; css_rule takes its selectors from css_selectors, copies its body
 * lower-cased without comments, and stores it under every selector while charging a RuleBudget
 * shared across the run. The stored body is read again through readProperties, where
 * css_properties splits it with css_property, css_atom and css_value.
 */
#include "libcss/Shims.h"

#include "libbase/Convert.h"
#include "libcss/Ascii.h"
#include "libdebug/Exception.h"
#include "libio/InputShims.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <limits>

namespace tamrix {
namespace css {

// Stateless shared instances; the shims below call these rather than building their own.
const skip_comment_shim skip_comment;
const skip_ws_and_comments_shim skip_ws_and_comments;
const skip_ws_comments_and_semicolon_shim skip_ws_comments_and_semicolon;
const skip_include_shim skip_include;
const skip_includes_shim skip_includes;

namespace {

// The block in which a style sheet's stream reads its text.
constexpr std::size_t SHEET_BLOCK_SIZE = 4096;

char lowered(int c)
{
    return ascii::toLower(static_cast<char>(c));
}

// Appends lower-cased bytes to the cleared target up to a stopping byte or
// the end; MatchFailed "<item> expected" when it read nothing.
template <class Stop>
void readWord(io::InputStream& stream, std::string& target, Stop stop, const char* item)
{
    target.clear();
    for (;;) {
        const int c = stream.peek();
        if (c < 0 || stop(c))
            break;
        target.push_back(lowered(c));
        // Peek before get: the stopping byte stays in the stream for the caller's next shim.
        stream.get();
    }
    if (target.empty())
        throw io::MatchFailed(item, __FILE__, __LINE__);
}

[[noreturn]] void throwSizeExceeded()
{
    io::SizeExceeded e(__FILE__, __LINE__);
    e.setMessage("Size limit exceeded", "CSS style sheet");
    throw e;
}

std::size_t add(std::size_t a, std::size_t b)
{
    // Saturates at the maximum instead of wrapping, so an enormous cost still fails the budget
    // check rather than coming out small.
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                            : a + b;
}

} // namespace

std::size_t maxStoredBytes(std::size_t textLength)
{
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    // Arranged so the test itself cannot overflow; e.g. 1000 bytes of text allow 8 * 1000 +
    // 1048576 = 1056576 stored bytes.
    if (textLength > (limit - STORED_BYTES_ALLOWANCE) / STORED_BYTES_PER_TEXT_BYTE)
        return limit;
    return STORED_BYTES_PER_TEXT_BYTE * textLength + STORED_BYTES_ALLOWANCE;
}

void readRules(const std::string& text, RuleMap& rules)
{
    io::MemoryDevice device(text);
    // The history covers the whole text, so that no rewind can fail.
    io::InputStream stream(device, SHEET_BLOCK_SIZE, text.size());
    css_rules(rules, maxStoredBytes(text.size())).parse(stream);
}

void readProperties(const std::string& text, PropertyMap& properties)
{
    io::parse(text, css_properties(properties));
}

void readProperties(const std::string& text, PropertyMap& properties,
                    const std::set<std::string>& names)
{
    io::parse(text, css_properties(properties, names));
}

void skip_comment_shim::parse(io::InputStream& stream) const
{
    if (stream.peek() != '/')
        return;
    static const io::input_shims::literal OPEN("/*");
    static const io::input_shims::verbose OPEN_COMMENT(OPEN, "CSS comment string");
    OPEN_COMMENT.parse(stream);
    for (;;) {
        int c = stream.get();
        if (c == '*') {
            while ((c = stream.peek()) == '*')
                stream.get();
            if (c == '/') {
                stream.get();
                return;
            }
        }
        // c is either the byte just read or the byte after a star run; negative in both cases
        // means the text ended inside the comment.
        if (c < 0)
            throw io::ParseFailed("CSS comment not terminated", __FILE__, __LINE__);
    }
}

void skip_ws_and_comments_shim::parse(io::InputStream& stream) const
{
    io::input_shims::skip_ws.parse(stream);
    while (stream.peek() == '/') {
        skip_comment.parse(stream);
        io::input_shims::skip_ws.parse(stream);
    }
}

void skip_ws_comments_and_semicolon_shim::parse(io::InputStream& stream) const
{
    skip_ws_and_comments.parse(stream);
    while (stream.peek() == ';') {
        stream.get();
        skip_ws_and_comments.parse(stream);
    }
}

void skip_include_shim::parse(io::InputStream& stream) const
{
    if (stream.peek() != '@')
        return;
    for (;;) {
        const int c = stream.get();
        if (c < 0)
            throw io::ParseFailed("CSS unterminated @include/nesting", __FILE__, __LINE__);
        // The "{" of an @-block head is consumed here, so the block's inner rules are read as
        // ordinary rules and its final "}" is taken by the closing-brace repetition in css_rule.
        if (c == ';' || c == '{')
            return;
    }
}

void skip_includes_shim::parse(io::InputStream& stream) const
{
    while (stream.peek() == '@') {
        skip_include.parse(stream);
        skip_ws_and_comments.parse(stream);
    }
}

void css_atom::parse(io::InputStream& stream) const
{
    // The ":" stop lets a property name end right at its colon, as in "color:red".
    readWord(
        stream, m_target,
        [](int c) { return ascii::isSpace(c) || c == ';' || c == '/' || c == ':'; }, "CSS atom");
}

void css_selector::parse(io::InputStream& stream) const
{
    readWord(
        stream, m_target,
        [](int c) { return ascii::isSpace(c) || c == ',' || c == '/' || c == '{'; }, "CSS selector");
}

void css_value::parse(io::InputStream& stream) const
{
    css_atom(m_target).parse(stream);
    skip_ws_and_comments.parse(stream);
    // E.g. "font: 12px arial" stores "12px"; the bytes up to ";" are read and dropped, leaving the
    // ";" for css_properties.
    for (int c = stream.peek(); c >= 0 && c != ';'; c = stream.peek())
        stream.get();
}

void css_property::parse(io::InputStream& stream) const
{
    static const io::input_shims::literal COLON(":");
    css_atom(m_target.first).parse(stream);
    skip_ws_and_comments.parse(stream);
    COLON.parse(stream);
    skip_ws_and_comments.parse(stream);
    css_value(m_target.second).parse(stream);
    skip_ws_and_comments.parse(stream);
}

void css_properties::parse(io::InputStream& stream) const
{
    m_target.clear();
    Property property;
    while (stream.peek() >= 0) {
        skip_ws_comments_and_semicolon.parse(stream);
        css_property(property).parse(stream);
        skip_ws_comments_and_semicolon.parse(stream);
        // Every declaration is read even when not stored, so the stream moves past it; swap moves
        // the value in without a copy.
        if (!m_names || m_names->count(property.first))
            m_target[property.first].swap(property.second);
    }
}

void css_selectors::parse(io::InputStream& stream) const
{
    m_target.clear();
    std::string selector;
    for (;;) {
        int c = stream.peek();
        // The selector pending from the last pass, the last simple selector of the final member,
        // is stored on reaching "{" or the end.
        if (c < 0 || c == '{') {
            m_target.insert(selector);
            return;
        }
        selector.clear();
        skip_ws_and_comments.parse(stream);
        css_selector(selector).parse(stream);
        skip_ws_and_comments.parse(stream);
        c = stream.peek();
        if (c < 0) {
            m_target.insert(selector);
            return;
        }
        // E.g. "div p, a {": "p" replaces "div" and is stored at the comma, then "a" is stored at
        // "{", giving {"a", "p"}.
        if (c == ',') {
            stream.get();
            skip_ws_and_comments.parse(stream);
            m_target.insert(selector);
        }
        // Otherwise the next simple selector replaces this one.
    }
}

void css_rule::parse(io::InputStream& stream) const
{
    static const io::input_shims::literal OPEN("{");
    static const io::input_shims::literal CLOSE("}");

    SelectorSet selectors;
    skip_ws_and_comments.parse(stream);
    css_selectors(selectors).parse(stream);
    skip_ws_and_comments.parse(stream);
    OPEN.parse(stream);
    skip_ws_and_comments.parse(stream);

    std::string body;
    for (int c = stream.peek(); c >= 0 && c != '}'; c = stream.peek()) {
        body.push_back(lowered(c));
        stream.get();
        if (stream.peek() == '/')
            skip_comment.parse(stream);
    }
    // One or more times "}" and what may follow it. A further "}" is only
    // tried when one comes (the literal would fail on its first byte and
    // the repetition stop there); a mismatch after it goes back to it.
    CLOSE.parse(stream);
    skip_ws_comments_and_semicolon.parse(stream);
    while (stream.peek() == '}') {
        const std::int64_t start = stream.tell();
        try {
            stream.get();
            skip_ws_comments_and_semicolon.parse(stream);
        } catch (const io::MatchFailed&) {
            stream.rewind(start);
            break;
        }
    }

    // All or nothing: what the rule adds to the map must fit the budget.
    std::size_t cost = 0;
    // Priced as the store loop below appends: with body "color:red" (9 bytes), a new selector "p"
    // costs 1 + 9 = 10, an empty entry 9, a non-empty entry 1 + 9 for the joining ";".
    for (const std::string& selector : selectors) {
        const auto it = m_target.find(selector);
        if (it == m_target.end())
            cost = add(cost, selector.size() + body.size());
        else if (it->second.empty())
            cost = add(cost, body.size());
        else
            cost = add(cost, 1 + body.size());
    }
    // Checked in two parts so that stored + cost is never computed: maximum - cost cannot wrap
    // once cost is within the maximum.
    if (cost > m_budget.maximum || m_budget.stored > m_budget.maximum - cost)
        throwSizeExceeded();
    m_budget.stored += cost;

    for (const std::string& selector : selectors) {
        std::string& entry = m_target[selector];
        if (!entry.empty())
            entry.push_back(';');
        entry.append(body);
    }
}

void css_rules::parse(io::InputStream& stream) const
{
    m_target.clear();
    // A fresh budget for each run, passed by reference to every css_rule so the bound covers the
    // whole sheet.
    RuleBudget budget{m_maximum, 0};
    while (stream.peek() >= 0) {
        skip_ws_comments_and_semicolon.parse(stream);
        skip_includes.parse(stream);
        css_rule(m_target, budget).parse(stream);
    }
}

void rgb_value::parse(io::InputStream& stream) const
{
    // A percentage above this is out of range.
    constexpr unsigned int MAX_PERCENT = 100;
    std::string text;
    readWord(
        stream, text, [](int c) { return ascii::isSpace(c) || c == ')' || c == ','; }, "RGB value");
    try {
        // readWord has thrown on an empty word, so text has a last byte here.
        if (text.back() == '%') {
            text.pop_back();
            const unsigned int percent = base::strtoi<std::uint8_t>(text, 10);
            if (percent > MAX_PERCENT)
                throw io::ParseFailed("numeric overflow", __FILE__, __LINE__);
            // Scaled and truncated: e.g. 50% gives 127.5, stored as 127, and 100% gives 255.
            m_target = static_cast<std::uint8_t>(percent * 255.0 / 100.0);
        } else {
            m_target = base::strtoi<std::uint8_t>(text, 10);
        }
    } catch (const io::ParseFailed&) {
        throw;
    } catch (const debug::Exception&) {
        debug::rethrow<io::ParseFailed>();
    }
}

void rgb_color::parse(io::InputStream& stream) const
{
    static const io::input_shims::caseliteral RGB("rgb");
    static const io::input_shims::literal OPEN("(");
    static const io::input_shims::literal COMMA(",");
    static const io::input_shims::literal CLOSE(")");
    const io::input_shim& ws = io::input_shims::skip_ws;

    // Each channel is written as soon as it is read, so a failure later in the chain leaves the
    // earlier channels set in the target.
    stream >> ws >> RGB >> ws >> OPEN >> ws >> rgb_value(m_target.red) >> ws >> COMMA >> ws >>
        rgb_value(m_target.green) >> ws >> COMMA >> ws >> rgb_value(m_target.blue) >> ws >> CLOSE;
}

} // namespace css
} // namespace tamrix
