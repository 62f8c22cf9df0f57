#include "libio/Glob.h"

#include "libbase/Regex.h"
#include "libio/Directory.h"
#include "libio/Filesystem.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tamrix {
namespace io {

const char* const GLOB_WILDCARDS = "?*[";

namespace {

bool isPattern(const std::string& component)
{
    return component.find_first_of(GLOB_WILDCARDS) != std::string::npos;
}

// The bracket expression at position (a "["); moves position behind it.
std::string parseCharacterClass(const std::string& component, std::size_t& position)
{
    const std::size_t open = position;
    if (open + 1 == component.size()) {
        position = open + 1;
        return base::Regex::escape("[");
    }
    std::size_t i = open + 1;
    std::string expression = "[";
    if (component[i] == '!') {
        expression += '^';
        ++i;
    }
    const std::size_t first = i;
    // A "]" leading the members is one of them.
    if (i < component.size() && component[i] == ']')
        ++i;
    const std::size_t close = component.find(']', i);
    if (close == std::string::npos) {
        position = component.size();
        return base::Regex::escape(component.substr(open));
    }
    const std::string members = component.substr(first, close - first);
    std::string run;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (members[k] != '-') {
            run += members[k];
            continue;
        }
        expression += base::Regex::escape(run);
        run.clear();
        // A "-" between members is a range; at either end it is a member.
        if (k > 0 && k + 1 < members.size())
            expression += '-';
        else
            expression += "\\-";
    }
    expression += base::Regex::escape(run);
    expression += ']';
    position = close + 1;
    return expression;
}

std::string buildExpression(const std::string& component)
{
    std::string expression = "^";
    std::size_t position = 0;
    while (position < component.size()) {
        const std::size_t wildcard = component.find_first_of(GLOB_WILDCARDS, position);
        if (wildcard != position) {
            const std::size_t end = wildcard == std::string::npos ? component.size() : wildcard;
            expression += base::Regex::escape(component.substr(position, end - position));
            position = end;
            continue;
        }
        const char c = component[position];
        if (c == '?') {
            expression += '.';
            ++position;
        } else if (c == '*') {
            expression += ".*";
            ++position;
        } else {
            expression += parseCharacterClass(component, position);
        }
    }
    expression += '$';
    return expression;
}

class Globber {
public:
    Globber(const Path::Components& components, Filesystem& filesystem)
        : m_components(components), m_filesystem(filesystem), m_expressions(components.size())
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
        const base::Regex& expression = compiled(index);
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
                if (expression.match(name))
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
    const base::Regex& compiled(std::size_t index)
    {
        if (m_expressions[index].empty())
            base::Regex(buildExpression(m_components[index])).swap(m_expressions[index]);
        return m_expressions[index];
    }

    const Path::Components& m_components;
    Filesystem& m_filesystem;
    // Built when a component is first matched.
    std::vector<base::Regex> m_expressions;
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
