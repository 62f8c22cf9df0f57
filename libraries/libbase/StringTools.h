// Text handling on byte strings: ASCII case-insensitive comparison and
// search, case mapping, trimming, replacing and removing, splitting and
// joining, white-space normalisation, word wrapping, hex encoding and unique
// identifiers, with the predicate objects they use. Case mapping, folding and
// white space are those of the "C" locale whatever locale the process runs
// under (libbase/Ascii.h): keywords, header names and domain names are ASCII
// protocol text, and under a Turkish locale the C library would lower "I" to
// a dotless i. Only ASCII letters fold. lsplit/rsplit and hexDecode throw
// debug::InvalidArgumentException; a zero wrap width is an assertion failure.
#pragma once

#include "libbase/Ascii.h"
#include "libbase/BitFlags.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace base {

// Inline variables: initialised before any later static object of a source
// file that includes this header, so tables built at start-up may use them.
inline const std::string WHITESPACE = " \t\r\n";
inline const std::string EMPTY_STRING;

enum SplitStringOptions {
    SKIP_EMPTY = 0,  // fields that end up empty are not stored
    TRIM_FIELDS = 1, // fields lose leading and trailing WHITESPACE
};

inline BitFlags<SplitStringOptions> operator|(SplitStringOptions a, SplitStringOptions b)
{
    BitFlags<SplitStringOptions> flags(a);
    flags.set(b);
    return flags;
}

int32_t compareNoCase(const std::string& a, const std::string& b);

// Predicates.

struct IsSpace {
    // Blank, tab, line feed, vertical tab, form feed and carriage return;
    // negative codes (signed bytes above 127) are never space.
    bool operator()(int c) const { return ascii::isSpace(c); }
};

struct IsAscii {
    bool operator()(int c) const { return static_cast<unsigned int>(c) < 128; }
};

class AnyOf {
public:
    explicit AnyOf(const std::string& chars) : m_chars(chars) {}
    bool operator()(int c) const;

private:
    std::string m_chars;
};

struct EqualNoCase {
    bool operator()(char a, char b) const
    {
        return ascii::toLower(a) == ascii::toLower(b);
    }
};

// The ordering of case-insensitive maps.
struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return compareNoCase(a, b) < 0;
    }
};

// Comparisons and searches.

bool startsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);
bool startsWithNoCase(const std::string& s, const std::string& prefix);
bool endsWithNoCase(const std::string& s, const std::string& suffix);
bool equalNoCase(const std::string& a, const std::string& b);

// The first occurrence, s.begin() for an empty needle, s.end() for none.
std::string::iterator findNoCase(std::string& s, const std::string& needle);
std::string::const_iterator findNoCase(const std::string& s, const std::string& needle);

bool isAscii(const std::string& s);

// Case mapping.

std::string lowercase(const std::string& s);
std::string uppercase(const std::string& s);
void lowercaseInPlace(std::string& s);
void uppercaseInPlace(std::string& s);

// Trimming: chars names the characters to strip (usually WHITESPACE).

std::string trimLeft(const std::string& s, const std::string& chars);
std::string trimRight(const std::string& s, const std::string& chars);
std::string trim(const std::string& s, const std::string& chars);
void trimLeftInPlace(std::string& s, const std::string& chars);
void trimRightInPlace(std::string& s, const std::string& chars);
void trimInPlace(std::string& s, const std::string& chars);

// Replacing and removing, at most max times, left to right; a replaced or
// removed occurrence is never searched again. An empty pattern changes
// nothing. The counts are the number of replacements or removals.

uint64_t replaceInPlace(std::string& s, const std::string& from, const std::string& to,
                        uint64_t max);
std::pair<uint64_t, std::string> replace(const std::string& s, const std::string& from,
                                         const std::string& to, uint64_t max);
uint64_t removeInPlace(std::string& s, const std::string& what, uint64_t max);
std::pair<uint64_t, std::string> remove(const std::string& s, const std::string& what,
                                        uint64_t max);

// Splitting and joining.

// Cuts text at every one of the delimiter characters: n delimiters give n + 1
// fields before SKIP_EMPTY drops any. Returns the size of out (cleared first).
std::size_t splitString(const std::string& text, std::vector<std::string>& out,
                        const char* delimiters, BitFlags<SplitStringOptions> options);

// The part before the first occurrence of delimiter; rest gets the part after
// it. rest may be the text itself.
std::string lsplit(const std::string& text, const std::string& delimiter, std::string& rest);
// The part after the last occurrence of delimiter; rest gets the part before.
std::string rsplit(const std::string& text, const std::string& delimiter, std::string& rest);

template <class Iterator>
void join(Iterator first, Iterator last, const std::string& separator, std::string& out)
{
    out.clear();
    bool firstItem = true;
    for (; first != last; ++first) {
        if (!firstItem)
            out += separator;
        out += *first;
        firstItem = false;
    }
}

template <class Iterator>
std::string join(Iterator first, Iterator last, const std::string& separator)
{
    std::string out;
    join(first, last, separator, out);
    return out;
}

// White space and layout.

// Drops white space (IsSpace) at both ends and makes every inner run one blank.
std::string normalizeSpace(const std::string& s);
void normalizeSpaceInPlace(std::string& s);

// Breaks text into lines of at most width characters at blanks (a longer word
// is cut at the width); every line but the first is preceded by prefix and
// every line is followed by suffix.
std::string wordwrap(const std::string& text, uint64_t width, const std::string& prefix,
                     const std::string& suffix);

// Hex: two lower-case digits per byte, high nibble first.

std::string hexEncode(const std::string& bytes);
std::string hexEncoded(const std::string& bytes);
// Either case is accepted.
std::string hexDecode(const std::string& text);

// "<seconds in hex, 8 digits at least>-<pid % 65535 in hex, 4 digits>-<suffix>":
// the same within one second of one process; the suffix makes it unique.
std::string generateUniqueId(const std::string& suffix);

} // namespace base
} // namespace tamrix
