/*
 * Implements a help section: registration writes each name into the parser's shared maps and
 * rejects duplicates, and the section tracks the widest name-and-arguments column. reset() resets
 * each distinct option once, and help() prints one aligned line per shown name, letting aliases of
 * one option share a single help text that is placed inline, on the next line or wrapped.
 */
#include "libutil/Getopt.h"

#include "libdebug/Assert.h"
#include "libio/OutputStream.h"
#include "libutil/OptionBase.h"

#include <algorithm>
#include <set>

namespace tamrix {
namespace util {

namespace {

// Room taken by the help text's layout besides the option column: "  --"
// before it, the short-letter part and two blanks after it, and a margin.
const std::size_t HELP_MARGIN = 16;
// Continuation lines of a wrapped help text start with two blanks and this
// many more than the option column (the cut's blank then puts the text
// under the first line's).
const std::size_t CONTINUATION_INDENT = 8;

} // namespace

Getopt::Section::Section(const std::string& title, LongOptions& longOptions,
                         ShortOptions& shortOptions)
    : m_title(title), m_long(longOptions), m_short(shortOptions), m_column(0)
{
}

void Getopt::Section::add(OptionBase& option, const std::string& longName, char shortLetter)
{
    add(FullOption(&option, longName, shortLetter, false));
}

void Getopt::Section::addHidden(OptionBase& option, const std::string& longName, char shortLetter)
{
    add(FullOption(&option, longName, shortLetter, true));
}

void Getopt::Section::add(const FullOption& full)
{
    TAMRIX_ASSERT(full.option != 0);
    // The maps belong to the parser, so a name must be unique across all sections, not just within
    // this one.
    if (m_long.count(full.longName))
        debug::fail(__FILE__, __LINE__, "Duplicate option --%s", full.longName.c_str());
    if (full.shortLetter != 0 && m_short.count(full.shortLetter))
        debug::fail(__FILE__, __LINE__, "Duplicate option -%c", full.shortLetter);
    m_entries.push_back(full);
    m_long[full.longName] = full.option;
    if (full.shortLetter != 0)
        m_short[full.shortLetter] = full.option;
    // Each parameter adds 3 columns for " <" and ">"; "port" with parameter "NUMBER" needs 4 + 9 =
    // 13.
    std::size_t width = full.longName.size();
    for (const std::string& parameter : full.option->parameters())
        width += parameter.size() + 3;
    m_column = std::max(m_column, width);
}

void Getopt::Section::reset()
{
    // An option registered under several names, such as "name" and "no-name", is reset only once.
    std::set<OptionBase*> done;
    for (const FullOption& entry : m_entries)
        if (done.insert(entry.option).second)
            entry.option->reset();
}

void Getopt::Section::help(io::OutputStream& stream, const GetoptHelpFlags& flags,
                           unsigned int width) const
{
    const bool showHidden = flags & HELP_SHOW_HIDDEN;
    // A section with an empty title prints no heading.
    if (!m_title.empty())
        stream << "\n" << m_title << ":\n\n";
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        const FullOption& entry = m_entries[k];
        if (entry.hidden && !showHidden)
            continue;
        std::string line = entry.longName;
        for (const std::string& parameter : entry.option->parameters())
            line += " <" + parameter + ">";
        // Padding to the section's column lines up the short-letter part of every line.
        if (line.size() < m_column)
            line.append(m_column - line.size(), ' ');
        stream << "  --" << line;
        if (entry.shortLetter != 0)
            stream << " [-" << entry.shortLetter << "]";
        else
            stream << "     ";

        // Of a run of aliases only the last printed line carries the text.
        std::size_t next = k + 1;
        // Hidden entries that are not printed are skipped, so the last visible alias gets the
        // text; aliases are grouped only when they are adjacent.
        while (next < m_entries.size() && m_entries[next].hidden && !showHidden)
            ++next;
        if (next < m_entries.size() && m_entries[next].option == entry.option) {
            stream << "\n";
            continue;
        }
        writeHelpText(stream, entry.option->help(), flags, width);
    }
    stream << "\n";
}

void Getopt::Section::writeHelpText(io::OutputStream& stream, const std::string& text,
                                    const GetoptHelpFlags& flags, unsigned int width) const
{
    // With a column of 13 and width 80, a text shorter than 51 characters stays on the option's
    // line.
    if (m_column + text.size() + HELP_MARGIN < width) {
        stream << "  " << text << "\n";
        return;
    }
    if (!(flags & HELP_WRAP)) {
        stream << "\n    " << text << "\n";
        return;
    }
    if (width <= m_column + HELP_MARGIN) {
        // No column to wrap into.
        stream << "  " << text << "\n";
        return;
    }
    // Each piece is cut at the last blank at or before this column; that blank stays at the front
    // of the next piece, which the continuation indent allows for.
    const std::size_t available = width - m_column - HELP_MARGIN;
    const std::string continuation = "\n  " + std::string(m_column + CONTINUATION_INDENT, ' ');
    std::string rest = text;
    bool first = true;
    while (rest.size() >= available) {
        std::string::size_type cut = rest.rfind(' ', available);
        // A cut at 0 would remove nothing and repeat forever, so with no usable blank the text is
        // cut hard at the available width.
        if (cut == std::string::npos || cut == 0)
            cut = available;
        stream << (first ? std::string("  ") : continuation) << rest.substr(0, cut);
        rest.erase(0, cut);
        first = false;
    }
    if (!rest.empty())
        stream << (first ? std::string("  ") : continuation) << rest;
    // Every help text, wrapped or not, ends its entry with a newline.
    stream << "\n";
}

} // namespace util
} // namespace tamrix
