/*
 * Implements the parser. Sections write their names into the shared long and short maps; parse()
 * walks argv once, hands each option's following entries to its object and compacts argv in place,
 * counting removed entries in consumed. parseCommand() runs parse() and then takes the first word
 * left. help() prints the sections, then the commands (or the commands first), then the
 * explanations.
 */
#include "libutil/Getopt.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libio/OutputStream.h"
#include "libutil/IllegalCommandline.h"
#include "libutil/OptionBase.h"

#include <algorithm>

namespace tamrix {
namespace util {

const char* const Getopt::DEFAULT_SECTION = "Options";

namespace {

// The option's value failure, named after the argument that introduced it.
[[noreturn]] void optionFailed(const debug::Exception& e, const std::string& arg)
{
    // Keeps the option's file and line; a message such as "bad value" becomes "bad value for
    // option --port".
    throw IllegalCommandline(e.message() + " for option " + arg, e.file(), e.line());
}

// Splits the text at newlines, strips a trailing carriage return from each line, wraps each line
// to the width, and ends with a blank line.
void writeWrapped(io::OutputStream& stream, const std::string& text, unsigned int width)
{
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos
                                                                         : end - start);
        if (end == std::string::npos) {
            stream << base::wordwrap(piece, width, "", "\n");
            break;
        }
        if (!piece.empty() && piece[piece.size() - 1] == '\r')
            piece.erase(piece.size() - 1);
        stream << base::wordwrap(piece, width, "", "\n");
        start = end + 1;
    }
    stream << "\n";
}

} // namespace

Getopt::Getopt() : m_commandWidth(0) {}

Getopt::~Getopt() = default;

// Sections live in a std::list, so the returned reference and the pointer kept in
// m_sectionsByTitle stay valid when later sections are appended.
Getopt::Section& Getopt::getSection(const std::string& title)
{
    const auto found = m_sectionsByTitle.find(title);
    if (found != m_sectionsByTitle.end())
        return *found->second;
    m_sections.emplace_back(title, m_long, m_short);
    Section& section = m_sections.back();
    m_sectionsByTitle[title] = &section;
    return section;
}

void Getopt::add(OptionBase& option, const std::string& longName, char shortLetter)
{
    getSection(DEFAULT_SECTION).add(option, longName, shortLetter);
}

void Getopt::addHidden(OptionBase& option, const std::string& longName, char shortLetter)
{
    getSection(DEFAULT_SECTION).addHidden(option, longName, shortLetter);
}

void Getopt::registerCommand(const std::string& name, const std::string& description)
{
    if (m_commands.count(name))
        debug::fail(__FILE__, __LINE__, "Duplicate command %s", name.c_str());
    m_commands[name] = description;
    // The longest command name sets the padding that commandHelp() uses for its description
    // column.
    m_commandWidth = std::max(m_commandWidth, name.size());
}

void Getopt::addExplanation(const std::string& text)
{
    m_explanations.push_back(text);
}

void Getopt::reset()
{
    for (Section& section : m_sections)
        section.reset();
}

void Getopt::parse(int* argc, char** argv, const GetoptFlags& flags)
{
    // The cast only adds const to the element type; the same array of pointers is rearranged in
    // place.
    parse(argc, const_cast<const char**>(argv), flags);
}

void Getopt::parse(int* argc, const char** argv, const GetoptFlags& flags)
{
    TAMRIX_ASSERT(argc != 0 && argv != 0 && *argc >= 0);
    // Every option returns to its default first, so each parse starts fresh.
    reset();
    const int count = *argc;
    int i = 1;
    // consumed counts the entries removed so far (options, their arguments and "--"); a kept word
    // moves to index i - consumed.
    int consumed = 0;
    while (i < count) {
        const char* param = argv[i];
        TAMRIX_ASSERT(param != 0);
        const std::string arg(param);

        // A lone "-" or a word such as "file.txt" ends the options unless GETOPT_PERMUTE is set.
        if (arg.size() < 2 || arg[0] != '-') {
            // A word, or a lone dash.
            if (!(flags & GETOPT_PERMUTE))
                break;
            // The word slides back over the entries already removed; for example, "prog -v file"
            // ends with file at index 1.
            argv[i - consumed] = argv[i];
            ++i;
            continue;
        }

        // "--" itself is removed, but the words after it stay unparsed.
        if (arg == "--") {
            ++consumed;
            ++i;
            break;
        }

        // The entries after the option's own argument.
        const unsigned int left = static_cast<unsigned int>(count - i - 1);
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            if (flags & GETOPT_IGNORE_CASE)
                base::lowercaseInPlace(name);
            const auto found = m_long.find(name);
            if (found == m_long.end())
                throw IllegalCommandline("Unknown option " + arg, __FILE__, __LINE__);
            unsigned int taken;
            try {
                // The option gets the entries after its own and their count, and returns how many
                // of them it took as arguments.
                taken = found->second->parseLong(name, argv + i + 1, left);
            } catch (const IllegalCommandline&) {
                // An IllegalCommandline from the option passes through unchanged; only other debug
                // exceptions get the " for option" suffix.
                throw;
            } catch (const debug::Exception& e) {
                optionFailed(e, arg);
            }
            TAMRIX_ASSERT(taken <= left);
            // For "--port 80", taken is 1, so both entries are removed and parsing goes on after
            // "80".
            consumed += static_cast<int>(taken) + 1;
            i += static_cast<int>(taken) + 1;
            continue;
        }

        // Without bundling, "-ab" is unknown as a whole even when both a and b are registered.
        if (arg.size() > 2 && !(flags & GETOPT_BUNDLE))
            throw IllegalCommandline("Unknown option " + arg, __FILE__, __LINE__);
        // The dash entry is removed before its letters are handled; each letter's arguments follow
        // it, and a later letter sees the entries after those an earlier letter took, so "-ab x y"
        // gives x to a and y to b.
        ++consumed;
        ++i;
        for (std::string::size_type k = 1; k < arg.size(); ++k) {
            const auto found = m_short.find(arg[k]);
            if (found == m_short.end())
                throw IllegalCommandline("Unknown option " + arg, __FILE__, __LINE__);
            const unsigned int rest = static_cast<unsigned int>(count - i);
            unsigned int taken;
            try {
                taken = found->second->parseShort(arg[k], argv + i, rest);
            } catch (const IllegalCommandline&) {
                throw;
            } catch (const debug::Exception& e) {
                optionFailed(e, arg);
            }
            TAMRIX_ASSERT(taken <= rest);
            consumed += static_cast<int>(taken);
            i += static_cast<int>(taken);
        }
    }

    // The unparsed rest and the null entry close up behind what was kept.
    for (int k = i; k <= count; ++k)
        argv[k - consumed] = argv[k];
    *argc = count - consumed;
}

std::string Getopt::parseCommand(int* argc, char** argv, const GetoptFlags& flags)
{
    return parseCommand(argc, const_cast<const char**>(argv), flags);
}

std::string Getopt::parseCommand(int* argc, const char** argv, const GetoptFlags& flags)
{
    parse(argc, argv, flags);
    // Only the program name is left, so there is no command.
    if (*argc < 2)
        return std::string();
    const std::string command(argv[1]);
    // The shift includes the null entry at argv[*argc]; for example, [prog, cmd, x, null] becomes
    // [prog, x, null] with *argc 2.
    for (int k = 1; k < *argc; ++k)
        argv[k] = argv[k + 1];
    --*argc;
    // The word is already removed from argv when an unknown command is reported.
    if (!m_commands.count(command))
        throw IllegalCommandline("Unknown command " + command, __FILE__, __LINE__);
    return command;
}

void Getopt::help(io::OutputStream& stream, const GetoptHelpFlags& flags, unsigned int width) const
{
    if (width == 0)
        width = terminalWidth();
    if (flags & HELP_COMMANDS_FIRST)
        commandHelp(stream, flags, width);
    for (const Section& section : m_sections)
        section.help(stream, flags, width);
    if (!(flags & HELP_COMMANDS_FIRST))
        commandHelp(stream, flags, width);
    for (const std::string& explanation : m_explanations)
        writeWrapped(stream, explanation, width);
}

void Getopt::commandHelp(io::OutputStream& stream, const GetoptHelpFlags& flags,
                         unsigned int width) const
{
    if (m_commands.empty())
        return;
    if (width == 0)
        width = terminalWidth();
    stream << "Commands:\n\n";
    for (const auto& command : m_commands) {
        const std::string& description = command.second;
        stream << "  " << command.first << std::string(m_commandWidth - command.first.size(), ' ');
        // One line when the padded name, the description and 6 columns of blanks fit; with width
        // 80 and a command width of 10, a description of up to 63 characters fits.
        if (m_commandWidth + description.size() + 6 < width) {
            stream << "  " << description << "\n";
        } else if (!(flags & HELP_WRAP)) {
            // Without wrapping, a long description goes on its own line, indented by four.
            stream << "\n    " << description << "\n";
        } else if (width <= m_commandWidth + 6) {
            // No column left to wrap into.
            stream << "  " << description << "\n";
        } else {
            // Continuation lines start under the first line's text.
            stream << "  "
                   << base::wordwrap(description, width - m_commandWidth - 6,
                                     std::string(m_commandWidth + 4, ' '), "\n");
        }
    }
    // A blank line separates the command block from what follows.
    stream << "\n";
}

} // namespace util
} // namespace tamrix
