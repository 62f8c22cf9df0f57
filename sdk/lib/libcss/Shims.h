// The CSS grammar: just enough CSS for the visibility decision, written as
// shims over an io::InputStream. Given the text of a style sheet, a
// declaration list (a rule body or a "style" attribute) or a functional
// colour 'rgb(r, g, b)'; produces a map from selector to declaration text,
// a map from property name to value, or an RgbColor. Everything kept is
// lower-cased (ASCII only); comments and @-rule heads are skipped; a
// compound selector keeps only its last simple selector and a value only its
// first word. There is no recovery: the first failure ends the parse with
// io::MatchFailed (a missing item, "<item> expected") or io::ParseFailed
// ("CSS comment not terminated", "CSS unterminated @include/nesting", a
// channel number that does not convert); the targets keep what was stored
// before it.
//
// A style sheet is read only through readRules(): the closing-brace
// repetition may rewind over any length of blanks and comments, so the
// stream must keep the whole text as history, and the bytes stored for the
// rules are bounded (io::SizeExceeded past 8 bytes per byte of text plus
// 1 MiB: a rule body is copied into every selector of its group).
#pragma once

#include "libcss/RgbColor.h"
#include "libio/InputShim.h"
#include "libio/InputStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tamrix {
namespace css {

// Selector to declaration text.
typedef std::map<std::string, std::string> RuleMap;
// Property name to value.
typedef std::map<std::string, std::string> PropertyMap;
typedef std::set<std::string> SelectorSet;
typedef std::pair<std::string, std::string> Property;

// The bound on the bytes one style sheet may store: selectors and
// declaration texts, 8 per byte of text plus 1 MiB.
constexpr std::size_t STORED_BYTES_PER_TEXT_BYTE = 8;
constexpr std::size_t STORED_BYTES_ALLOWANCE = 1024 * 1024;
std::size_t maxStoredBytes(std::size_t textLength);

// Runs css_rules over the whole text, the stream keeping the whole text as
// history; the map is cleared first and keeps the rules stored before a
// failure. Throws the grammar's failures and io::SizeExceeded.
void readRules(const std::string& text, RuleMap& rules);
// Runs css_properties over the text (storing only the given names, if
// any); the map keeps the declarations stored before a failure.
void readProperties(const std::string& text, PropertyMap& properties);
void readProperties(const std::string& text, PropertyMap& properties,
                    const std::set<std::string>& names);

// A comment, if the next byte is "/"; nothing otherwise.
class skip_comment_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// White space and comments.
class skip_ws_and_comments_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// White space, comments and semicolons.
class skip_ws_comments_and_semicolon_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// One @-statement up to and including its ";" or "{", if the next byte is
// "@"; nothing otherwise.
class skip_include_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// @-statements, each followed by white space and comments.
class skip_includes_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const skip_comment_shim skip_comment;
extern const skip_ws_and_comments_shim skip_ws_and_comments;
extern const skip_ws_comments_and_semicolon_shim skip_ws_comments_and_semicolon;
extern const skip_include_shim skip_include;
extern const skip_includes_shim skip_includes;

// One word, up to white space, ";", "/" or ":".
class css_atom : public io::input_shim {
public:
    explicit css_atom(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// One simple selector, up to white space, ",", "/" or "{".
class css_selector : public io::input_shim {
public:
    explicit css_selector(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// The first word of a value; the rest up to ";" is dropped.
class css_value : public io::input_shim {
public:
    explicit css_value(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// One declaration "name: value".
class css_property : public io::input_shim {
public:
    explicit css_property(Property& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Property& m_target;
};

// A declaration list; a later declaration of a name replaces an earlier one.
// Given a set of names, only declarations of those names are stored (all
// are read all the same), so that a reader of a few properties holds no
// more than those however many others the list declares.
class css_properties : public io::input_shim {
public:
    explicit css_properties(PropertyMap& target) : m_target(target), m_names(nullptr) {}
    css_properties(PropertyMap& target, const std::set<std::string>& names)
        : m_target(target), m_names(&names) {}
    void parse(io::InputStream& stream) const override;

private:
    PropertyMap& m_target;
    const std::set<std::string>* m_names;
};

// A selector group: the last simple selector of each member.
class css_selectors : public io::input_shim {
public:
    explicit css_selectors(SelectorSet& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    SelectorSet& m_target;
};

// The bytes a run of css_rules has stored, and its bound.
struct RuleBudget {
    std::size_t maximum;
    std::size_t stored;
};

// One rule: its body is added to the entry of every selector of the group
// (joined with ";" to an earlier non-empty body of the same selector).
// io::SizeExceeded, storing nothing of the rule, when that would take the
// budget past its maximum.
class css_rule : public io::input_shim {
public:
    css_rule(RuleMap& target, RuleBudget& budget) : m_target(target), m_budget(budget) {}
    void parse(io::InputStream& stream) const override;

private:
    RuleMap& m_target;
    RuleBudget& m_budget;
};

// A style sheet into the cleared map, storing at most maximum bytes. Run it
// through readRules() (see above).
class css_rules : public io::input_shim {
public:
    css_rules(RuleMap& target, std::size_t maximum) : m_target(target), m_maximum(maximum) {}
    void parse(io::InputStream& stream) const override;

private:
    RuleMap& m_target;
    std::size_t m_maximum;
};

// One channel: a decimal number 0 to 255, or a percentage 0% to 100% scaled
// to 0 to 255 and truncated.
class rgb_value : public io::input_shim {
public:
    explicit rgb_value(std::uint8_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint8_t& m_target;
};

// 'rgb(r, g, b)', any case, blanks allowed around every item; nothing after
// the ")" is read.
class rgb_color : public io::input_shim {
public:
    explicit rgb_color(RgbColor& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    RgbColor& m_target;
};

} // namespace css
} // namespace tamrix
