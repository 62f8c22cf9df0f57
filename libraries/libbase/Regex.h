// Perl-compatible regular expressions. Given a pattern and flags, compiles it
// once (copies share the compiled form, and may match concurrently from any
// thread) and matches it against bytes: positions of the whole match and of
// every group, captured texts, substitution with the back references \0 to
// \9, and quoting of literal text. A bad pattern throws InvalidRegexPattern,
// a bad substitution InvalidSubstitutionPattern; a match that exceeds its
// backtracking or depth limit, or memory, or that the pattern cannot carry
// out on this subject (a UTF-8 pattern over bytes that are not UTF-8, a
// recursion that loops), throws RegexFailed.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libdebug/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace base {

enum RegexFlags {
    REGEX_CASELESS = 0,
    REGEX_MULTILINE = 1,
    REGEX_DOTALL = 2,
    REGEX_NO_AUTO_CAPTURE = 3,
};

inline BitFlags<RegexFlags, 32> operator|(RegexFlags a, RegexFlags b)
{
    BitFlags<RegexFlags, 32> flags(a);
    flags.set(b);
    return flags;
}

enum RegexReplaceMode {
    REPLACE_FIRST = 0,
    REPLACE_ALL = 1,
};

// A match could not be completed: a resource limit was reached.
class RegexFailed : public debug::Exception {
public:
    RegexFailed(const char* file, unsigned int line) : Exception(file, line) {}
    RegexFailed(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

class InvalidRegexPattern : public debug::Exception {
public:
    InvalidRegexPattern(const char* file, unsigned int line) : Exception(file, line) {}
    InvalidRegexPattern(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

class InvalidSubstitutionPattern : public debug::Exception {
public:
    InvalidSubstitutionPattern(const char* file, unsigned int line) : Exception(file, line) {}
    InvalidSubstitutionPattern(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

class Regex {
public:
    // The position of the whole match or of one group; a group that did not
    // take part in the match is marked not used and has no position.
    class Match {
    public:
        Match() : m_used(false), m_begin(0), m_end(0) {}
        Match(uint64_t begin, uint64_t end) : m_used(true), m_begin(begin), m_end(end) {}

        bool used() const { return m_used; }
        uint64_t begin() const;
        uint64_t end() const;
        uint64_t length() const;

    private:
        bool m_used;
        uint64_t m_begin;
        uint64_t m_end;
    };
    // Entry 0 is the whole match, entry i group i.
    typedef std::vector<Match> Matches;

    // Its address ends the optional arguments of the capturing match().
    static std::string NO_MORE_ARGS;

    // Resource limits of one match: the number of backtracking steps and the
    // nesting depth of backtracking points. No ordinary pattern reaches them;
    // a pattern that backtracks catastrophically on a crafted subject does,
    // and then fails with RegexFailed instead of spending seconds of CPU.
    static constexpr uint32_t DEFAULT_MATCH_LIMIT = 1000000;
    static constexpr uint32_t DEFAULT_DEPTH_LIMIT = 5000;

    // The empty regex: it matches everything, with an empty match.
    Regex();
    explicit Regex(const std::string& pattern, BitFlags<RegexFlags, 32> flags = BitFlags<RegexFlags, 32>());

    bool empty() const { return m_impl.empty(); }
    void swap(Regex& other);
    // The empty string for the empty regex.
    const std::string& pattern() const;

    // Limits of this object (copies take them along).
    void setMatchLimit(uint32_t limit) { m_matchLimit = limit; }
    void setDepthLimit(uint32_t limit) { m_depthLimit = limit; }
    uint32_t matchLimit() const { return m_matchLimit; }
    uint32_t depthLimit() const { return m_depthLimit; }

    bool match(const std::string& subject) const;
    // Searches buffer[offset, length). On success a given matches is replaced
    // by the whole match and one entry per group of the pattern.
    bool match(const char* buffer, size_t length, size_t offset, Matches* matches) const;
    // Matches the whole subject and stores group i in argument i; the number
    // of arguments must equal the number of groups. A null argument skips its
    // group; a group that did not take part leaves its argument empty. On
    // failure the arguments are left untouched.
    bool match(const std::string& subject, std::string* a1, std::string* a2 = &NO_MORE_ARGS,
               std::string* a3 = &NO_MORE_ARGS, std::string* a4 = &NO_MORE_ARGS,
               std::string* a5 = &NO_MORE_ARGS, std::string* a6 = &NO_MORE_ARGS,
               std::string* a7 = &NO_MORE_ARGS, std::string* a8 = &NO_MORE_ARGS,
               std::string* a9 = &NO_MORE_ARGS, std::string* a10 = &NO_MORE_ARGS) const;

    // Replaces the first or every non-empty match by the expansion of the
    // substitution; an empty match ends the replacing. Returns the number of
    // replacements; on failure the subject is unchanged.
    uint32_t replace(std::string& subject, const std::string& substitution,
                     RegexReplaceMode mode) const;
    // Throws InvalidSubstitutionPattern, as replace would on its first
    // match, for a substitution that names a group this pattern lacks or
    // holds an escape other than \0 to \9 and \\: a substitution that comes
    // from outside is checked once, not found out at some later match.
    void checkSubstitution(const std::string& substitution) const;

    // A pattern that matches the text literally.
    static std::string escape(const std::string& text);
    // Appends the substitution with \0 to \9 replaced by the entries of
    // matches over data[0, length) and \\ by one backslash.
    static void appendExpand(std::string& out, const std::string& substitution, const char* data,
                             size_t length, const Matches& matches);

private:
    class Implementation;

    SharedPtr<Implementation> m_impl;
    uint32_t m_matchLimit;
    uint32_t m_depthLimit;
};

} // namespace base
} // namespace tamrix
