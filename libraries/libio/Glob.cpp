#include "libio/Glob.h"

#include "libio/Directory.h"
#include "libio/Filesystem.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace io {

const char* const GLOB_WILDCARDS = "?*[";

namespace {

bool isPattern(const std::string& component)
{
    return component.find_first_of(GLOB_WILDCARDS) != std::string::npos;
}

// One element of a component's pattern: a byte, "?", "*" or a bracket
// expression (ranges of bytes, perhaps negated).
struct Token {
    enum Kind { BYTE, ANY, STAR, CLASS };
    Kind kind;
    unsigned char byte;
    bool negated;
    std::vector<std::pair<unsigned char, unsigned char>> ranges;

    bool matches(unsigned char c) const
    {
        switch (kind) {
        case BYTE:
            return c == byte;
        case CLASS: {
            bool member = false;
            for (const auto& range : ranges)
                member = member || (range.first <= c && c <= range.second);
            return negated ? c != '/' && !member : member;
        }
        default:
            return c != '/';
        }
    }
};

typedef std::vector<Token> Tokens;

void addByte(Tokens& tokens, unsigned char c)
{
    tokens.push_back(Token{Token::BYTE, c, false, {}});
}

// The bracket expression at position (a "["); moves position behind it.
// Members are bytes and ranges "a-z"; a "-" at either end is a member, and a
// range whose end lies before its start holds nothing. A "[" without its
// "]" makes it and the rest of the component plain bytes.
void parseCharacterClass(const std::string& component, std::size_t& position, Tokens& tokens)
{
    const std::size_t open = position;
    std::size_t i = open + 1;
    const bool negated = i < component.size() && component[i] == '!';
    if (negated)
        ++i;
    const std::size_t first = i;
    // A "]" leading the members is one of them.
    if (i < component.size() && component[i] == ']')
        ++i;
    const std::size_t close = open + 1 == component.size() ? std::string::npos : component.find(']', i);
    if (close == std::string::npos) {
        for (; position < component.size(); ++position)
            addByte(tokens, static_cast<unsigned char>(component[position]));
        return;
    }
    const std::string members = component.substr(first, close - first);
    position = close + 1;
    Token token{Token::CLASS, 0, negated, {}};
    for (std::size_t k = 0; k < members.size();) {
        const unsigned char low = static_cast<unsigned char>(members[k]);
        if (k + 2 < members.size() && members[k + 1] == '-') {
            const unsigned char high = static_cast<unsigned char>(members[k + 2]);
            if (low <= high)
                token.ranges.emplace_back(low, high);
            k += 3;
        } else {
            token.ranges.emplace_back(low, low);
            ++k;
        }
    }
    tokens.push_back(std::move(token));
}

// "?" and "*" take any byte but "/" (a line feed included); runs of "*" are
// one.
Tokens compile(const std::string& component)
{
    Tokens tokens;
    std::size_t position = 0;
    while (position < component.size()) {
        const char c = component[position];
        if (c == '?') {
            tokens.push_back(Token{Token::ANY, 0, false, {}});
            ++position;
        } else if (c == '*') {
            if (tokens.empty() || tokens.back().kind != Token::STAR)
                tokens.push_back(Token{Token::STAR, 0, false, {}});
            ++position;
        } else if (c == '[') {
            parseCharacterClass(component, position, tokens);
        } else {
            addByte(tokens, static_cast<unsigned char>(c));
            ++position;
        }
    }
    return tokens;
}

// Whether the whole name matches. A mismatch goes back to the last "*" and
// lets it take one byte more, so the time is at most the product of the two
// lengths, whatever the pattern.
bool matchesName(const Tokens& tokens, const std::string& name)
{
    const std::size_t none = std::string::npos;
    std::size_t t = 0;
    std::size_t n = 0;
    std::size_t star = none;
    std::size_t starName = 0;
    while (n < name.size()) {
        const unsigned char c = static_cast<unsigned char>(name[n]);
        if (t < tokens.size() && tokens[t].kind == Token::STAR) {
            star = t++;
            starName = n;
        } else if (t < tokens.size() && tokens[t].matches(c)) {
            ++t;
            ++n;
        } else if (star != none && name[starName] != '/') {
            t = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == Token::STAR)
        ++t;
    return t == tokens.size();
}

class Globber {
public:
    Globber(const Path::Components& components, Filesystem& filesystem)
        : m_components(components), m_filesystem(filesystem), m_patterns(components.size()),
          m_compiled(components.size(), false)
    {
    }

    void visit(const Path& current, std::size_t index)
    {
        if (index == m_components.size()) {
            m_result.push_back(current);
            return;
        }
        if (!m_filesystem.isDirectory(current))
            return;
        const std::string& component = m_components[index];
        if (!isPattern(component)) {
            Path next(current);
            next.down(component);
            if (m_filesystem.exists(next))
                visit(next, index + 1);
            return;
        }
        const Tokens& pattern = compiled(index);
        const bool hiddenWanted = component[0] == '.';
        std::vector<std::string> matches;
        {
            base::SharedPtr<Directory> directory = m_filesystem.openDir(current);
            std::string name;
            while (directory->next(name)) {
                if (name == "." || name == "..")
                    continue;
                if (name[0] == '.' && !hiddenWanted)
                    continue;
                if (matchesName(pattern, name))
                    matches.push_back(name);
            }
        }
        for (const std::string& name : matches) {
            Path next(current);
            next.down(name);
            visit(next, index + 1);
        }
    }

    std::vector<Path>& result() { return m_result; }

private:
    const Tokens& compiled(std::size_t index)
    {
        if (!m_compiled[index]) {
            m_patterns[index] = compile(m_components[index]);
            m_compiled[index] = true;
        }
        return m_patterns[index];
    }

    const Path::Components& m_components;
    Filesystem& m_filesystem;
    // Built when a component is first matched.
    std::vector<Tokens> m_patterns;
    std::vector<bool> m_compiled;
    std::vector<Path> m_result;
};

} // namespace

std::vector<Path> glob(const Path& pattern, Filesystem& filesystem)
{
    Path start;
    start.setAbsolute(pattern.isAbsolute());
    start.setVolume(pattern.getVolume());
    Globber globber(pattern.getPath(), filesystem);
    globber.visit(start, 0);
    return std::move(globber.result());
}

} // namespace io
} // namespace tamrix
