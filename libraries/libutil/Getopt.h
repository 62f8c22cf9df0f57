// The command-line parser. Option groups register option objects (not
// owned; they must outlive the parser's use) under a long name and an
// optional short letter in titled sections; parse() fills them from an
// argument vector and removes what it consumed, parseCommand() also takes a
// sub-command word, help() prints the sections, the commands and the
// explanation paragraphs laid out for a width (0: the terminal's width, 80
// when standard output is no terminal).
//
// Parsing: "--name" is looked up in the long names, "-abc" letter by letter
// in the short ones (several letters only with GETOPT_BUNDLE); an option's
// value is the next entry whatever it looks like (no "--name=value" form);
// "--" ends the options; a lone "-" and every word without a leading dash
// is a non-option word that ends the parse, or with GETOPT_PERMUTE is moved
// forward. Every option is reset first. Afterwards argv holds the program
// name, the non-option words moved forward and the unparsed rest, followed
// by its null entry, and *argc counts them.
//
// Failures: util::IllegalCommandline for the user's mistakes ("Unknown
// option <arg as typed>", "Unknown command <word>", and an option's own
// message followed by " for option <arg as typed>"); the parse ends at the
// first one and the options keep what the arguments before it set.
// Duplicate names and null entries are assertion failures.
#pragma once

#include "libutil/GetoptFlags.h"

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class OutputStream;
}

namespace util {

class OptionBase;

class Getopt {
public:
    // The title of the section add() and addHidden() use.
    static const char* const DEFAULT_SECTION;
    // The help width when the terminal reports none.
    static constexpr unsigned int DEFAULT_WIDTH = 80;

    typedef std::map<std::string, OptionBase*> LongOptions;
    typedef std::map<char, OptionBase*> ShortOptions;

    // One registration of an option object.
    struct FullOption {
        FullOption(OptionBase* option, const std::string& longName, char shortLetter, bool hidden)
            : option(option), longName(longName), shortLetter(shortLetter), hidden(hidden)
        {
        }

        OptionBase* option;
        std::string longName;
        char shortLetter; // 0: none
        bool hidden;      // left out of the help unless HELP_SHOW_HIDDEN
    };

    // A titled group of options in the help; the names go into the parser's
    // maps.
    class Section {
    public:
        Section(const std::string& title, LongOptions& longOptions, ShortOptions& shortOptions);
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        const std::string& title() const { return m_title; }
        const std::vector<FullOption>& entries() const { return m_entries; }
        // The widest entry: its long name plus " <NAME>" per argument name.
        std::size_t optionColumn() const { return m_column; }

        void add(OptionBase& option, const std::string& longName, char shortLetter = 0);
        void addHidden(OptionBase& option, const std::string& longName, char shortLetter = 0);
        void add(const FullOption& full);
        // Resets every option of the section once.
        void reset();
        void help(io::OutputStream& stream, const GetoptHelpFlags& flags, unsigned int width) const;

    private:
        void writeHelpText(io::OutputStream& stream, const std::string& text,
                           const GetoptHelpFlags& flags, unsigned int width) const;

        std::string m_title;
        std::vector<FullOption> m_entries;
        LongOptions& m_long;
        ShortOptions& m_short;
        std::size_t m_column;
    };

    Getopt();
    ~Getopt();
    Getopt(const Getopt&) = delete;
    Getopt& operator=(const Getopt&) = delete;

    // Creates the section (appended to the list) when the title is new.
    Section& getSection(const std::string& title);
    void add(OptionBase& option, const std::string& longName, char shortLetter = 0);
    void addHidden(OptionBase& option, const std::string& longName, char shortLetter = 0);
    void registerCommand(const std::string& name, const std::string& description);
    void addExplanation(const std::string& text);
    void reset();

    // argv: *argc entries followed by a null entry.
    void parse(int* argc, char** argv, const GetoptFlags& flags = GetoptFlags());
    void parse(int* argc, const char** argv, const GetoptFlags& flags = GetoptFlags());
    // Parses, then takes the first word left as the command ("" when none).
    std::string parseCommand(int* argc, char** argv, const GetoptFlags& flags = GetoptFlags());
    std::string parseCommand(int* argc, const char** argv, const GetoptFlags& flags = GetoptFlags());

    void help(io::OutputStream& stream, const GetoptHelpFlags& flags, unsigned int width) const;
    void commandHelp(io::OutputStream& stream, const GetoptHelpFlags& flags,
                     unsigned int width) const;

    // The width help() uses for width 0.
    static unsigned int terminalWidth();

private:
    std::list<Section> m_sections;
    std::map<std::string, Section*> m_sectionsByTitle;
    LongOptions m_long;
    ShortOptions m_short;
    std::map<std::string, std::string> m_commands;
    std::size_t m_commandWidth;
    std::vector<std::string> m_explanations;
};

} // namespace util
} // namespace tamrix
