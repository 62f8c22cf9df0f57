/*
 * Implements the string helpers over std::string, folding case byte by byte through the ascii
 * helpers so results never depend on the locale. The copying variants mostly copy their input and
 * delegate to the in-place ones; replace, remove and their in-place forms all go through one local
 * replaceAll that builds a fresh string. lsplit and rsplit throw before touching rest, and
 * hexDecode throws on the first bad pair.
 */
#include "libbase/StringTools.h"

#include "libbase/Convert.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace tamrix {
namespace base {

namespace {

// Casting through unsigned char keeps bytes above 127 positive, so compareNoCase orders them after
// ASCII rather than before.
int lower(char c) { return static_cast<unsigned char>(ascii::toLower(c)); }

const char HEX_DIGITS[] = "0123456789abcdef";

// The value of a hex digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Builds the result in a new string: occurrences are taken left to right in
// the original, which is what searching on after each replacement gives.
uint64_t replaceAll(std::string& s, const std::string& from, const std::string& to, uint64_t max)
{
    // An empty pattern would match at every position without advancing, so it, like a zero max,
    // changes nothing and returns 0.
    if (max == 0 || from.empty())
        return 0;
    uint64_t count = 0;
    std::string out;
    std::string::size_type done = 0;
    std::string::size_type pos;
    // done marks the first byte not yet copied; each match copies the gap before it, then the
    // replacement. Example: "aXbXc", "X" to "--", max 1: the match at 1 gives "a--" with done 2,
    // max stops the loop, and the tail "bXc" is appended: "a--bXc".
    while (count < max && (pos = s.find(from, done)) != std::string::npos) {
        out.append(s, done, pos - done);
        out += to;
        done = pos + from.size();
        ++count;
    }
    // With no match s is left as it was, without copying the tail.
    if (count != 0) {
        out.append(s, done, std::string::npos);
        s.swap(out);
    }
    return count;
}

} // namespace

bool AnyOf::operator()(int c) const
{
    // Negative codes, such as EOF or a sign-extended byte, never match, since each held char is
    // compared as unsigned.
    if (c < 0)
        return false;
    for (char held : m_chars)
        if (static_cast<unsigned char>(held) == c)
            return true;
    return false;
}

int32_t compareNoCase(const std::string& a, const std::string& b)
{
    // The first differing folded byte decides: "abc" against "ABD" returns 'c' minus 'd', -1.
    const std::string::size_type n = std::min(a.size(), b.size());
    for (std::string::size_type i = 0; i < n; ++i) {
        const int d = lower(a[i]) - lower(b[i]);
        if (d != 0)
            return d;
    }
    // The length difference, kept within 32 bits without losing its sign.
    const long long d = static_cast<long long>(a.size()) - static_cast<long long>(b.size());
    // Example: "ab" against "abcd" has an equal prefix and returns 2 - 4 = -2.
    return static_cast<int32_t>(
        std::max<long long>(std::min<long long>(d, std::numeric_limits<int32_t>::max()),
                            std::numeric_limits<int32_t>::min()));
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return prefix.size() <= s.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    // The size check keeps s.size() - suffix.size() from wrapping below zero.
    return suffix.size() <= s.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWithNoCase(const std::string& s, const std::string& prefix)
{
    return prefix.size() <= s.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), EqualNoCase());
}

bool endsWithNoCase(const std::string& s, const std::string& suffix)
{
    return suffix.size() <= s.size() &&
           std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(), EqualNoCase());
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), EqualNoCase());
}

std::string::iterator findNoCase(std::string& s, const std::string& needle)
{
    return std::search(s.begin(), s.end(), needle.begin(), needle.end(), EqualNoCase());
}

std::string::const_iterator findNoCase(const std::string& s, const std::string& needle)
{
    return std::search(s.begin(), s.end(), needle.begin(), needle.end(), EqualNoCase());
}

bool isAscii(const std::string& s)
{
    // Compared as unsigned char because plain char may be signed, making bytes above 127 negative.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 128; });
}

std::string lowercase(const std::string& s)
{
    std::string result(s);
    lowercaseInPlace(result);
    return result;
}

std::string uppercase(const std::string& s)
{
    std::string result(s);
    uppercaseInPlace(result);
    return result;
}

void lowercaseInPlace(std::string& s)
{
    for (char& c : s)
        c = ascii::toLower(c);
}

void uppercaseInPlace(std::string& s)
{
    for (char& c : s)
        c = ascii::toUpper(c);
}

std::string trimLeft(const std::string& s, const std::string& chars)
{
    const std::string::size_type first = s.find_first_not_of(chars);
    // A string made only of chars, or an empty one, yields the empty string.
    return first == std::string::npos ? EMPTY_STRING : s.substr(first);
}

std::string trimRight(const std::string& s, const std::string& chars)
{
    const std::string::size_type last = s.find_last_not_of(chars);
    // last + 1 is the length kept: "ab  " with WHITESPACE has last 1 and gives "ab".
    return last == std::string::npos ? EMPTY_STRING : s.substr(0, last + 1);
}

std::string trim(const std::string& s, const std::string& chars)
{
    return trimLeft(trimRight(s, chars), chars);
}

void trimLeftInPlace(std::string& s, const std::string& chars)
{
    const std::string::size_type first = s.find_first_not_of(chars);
    // npos means every byte is in chars, so the whole string goes.
    if (first == std::string::npos)
        s.clear();
    else
        s.erase(0, first);
}

void trimRightInPlace(std::string& s, const std::string& chars)
{
    const std::string::size_type last = s.find_last_not_of(chars);
    if (last == std::string::npos)
        s.clear();
    else
        s.erase(last + 1);
}

void trimInPlace(std::string& s, const std::string& chars)
{
    trimRightInPlace(s, chars);
    trimLeftInPlace(s, chars);
}

uint64_t replaceInPlace(std::string& s, const std::string& from, const std::string& to,
                        uint64_t max)
{
    return replaceAll(s, from, to, max);
}

std::pair<uint64_t, std::string> replace(const std::string& s, const std::string& from,
                                         const std::string& to, uint64_t max)
{
    // The copy is taken first and edited in place, so the caller's s is never modified and an
    // unmatched pattern returns it unchanged with count 0.
    std::pair<uint64_t, std::string> result(0, s);
    result.first = replaceAll(result.second, from, to, max);
    return result;
}

uint64_t removeInPlace(std::string& s, const std::string& what, uint64_t max)
{
    return replaceAll(s, what, EMPTY_STRING, max);
}

std::pair<uint64_t, std::string> remove(const std::string& s, const std::string& what,
                                        uint64_t max)
{
    return replace(s, what, EMPTY_STRING, max);
}

std::size_t splitString(const std::string& text, std::vector<std::string>& out,
                        const char* delimiters, BitFlags<SplitStringOptions> options)
{
    out.clear();
    const bool skipEmpty = options.isSet(SKIP_EMPTY);
    const bool trimFields = options.isSet(TRIM_FIELDS);
    std::string::size_type start = 0;
    for (;;) {
        // find_first_of reads delimiters as a C string: each of its characters separates fields
        // and a NUL ends the set.
        const std::string::size_type end = text.find_first_of(delimiters, start);
        std::string field =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (trimFields)
            trimInPlace(field, WHITESPACE);
        // Fields are trimmed before the empty check, so with both options a field of blanks is
        // dropped. Example: "a, ,b" on "," gives "a", " ", "b", or "a", "b" with both options.
        if (!skipEmpty || !field.empty())
            out.push_back(std::move(field));
        if (end == std::string::npos)
            break;
        // A delimiter as the last byte leaves start at text.size(), so one more, empty field
        // follows: "a," gives "a" and "".
        start = end + 1;
    }
    return out.size();
}

std::string lsplit(const std::string& text, const std::string& delimiter, std::string& rest)
{
    const std::string::size_type pos = text.find(delimiter);
    if (pos == std::string::npos)
        throw debug::InvalidArgumentException("no delimiter in subject string", __FILE__, __LINE__);
    std::string result = text.substr(0, pos);
    // result is taken before rest is assigned, which is what lets rest be the same string as text.
    rest = text.substr(pos + delimiter.size());
    return result;
}

std::string rsplit(const std::string& text, const std::string& delimiter, std::string& rest)
{
    const std::string::size_type pos = text.rfind(delimiter);
    if (pos == std::string::npos)
        throw debug::InvalidArgumentException("no delimiter in subject string", __FILE__, __LINE__);
    // Both parts are read before rest changes: "a.b.c" on "." returns "c" and leaves "a.b".
    std::string result = text.substr(pos + delimiter.size());
    rest = text.substr(0, pos);
    return result;
}

std::string normalizeSpace(const std::string& s)
{
    std::string result(s);
    normalizeSpaceInPlace(result);
    return result;
}

void normalizeSpaceInPlace(std::string& s)
{
    const IsSpace isSpace;
    std::string::size_type out = 0;
    bool pendingBlank = false;
    for (char c : s) {
        if (isSpace(static_cast<unsigned char>(c))) {
            // Blanks are only remembered; one is written before the next non-space byte, never
            // before the first (out is 0) or after the last. Example: "  a \t b " becomes "a b".
            pendingBlank = out != 0;
            continue;
        }
        if (pendingBlank) {
            // Each write lands on a byte already read, since out never passes the read position.
            s[out++] = ' ';
            pendingBlank = false;
        }
        s[out++] = c;
    }
    s.resize(out);
}

std::string wordwrap(const std::string& text, uint64_t width, const std::string& prefix,
                     const std::string& suffix)
{
    TAMRIX_ASSERT(width > 0);
    // An empty text still makes one line: just the suffix.
    if (text.empty())
        return suffix;
    const std::string::size_type size = text.size();
    std::string result;
    std::string::size_type pos = 0;
    bool firstLine = true;
    // Trailing blanks after a break end the text: they make no line of their own.
    while (firstLine || pos < size) {
        std::string::size_type lineEnd;
        std::string::size_type next;
        if (size - pos <= width) {
            lineEnd = next = size;
        } else {
            // Look back from the character just past the limit for a blank.
            std::string::size_type blank = std::string::npos;
            // Scans from pos + width down to pos + 1, so a blank exactly at the limit counts and a
            // blank at pos never breaks. Example: "aaa bbb" at width 4 finds the blank at 3 and
            // gives "aaa" and "bbb".
            for (std::string::size_type i = pos + width; i > pos; --i) {
                if (text[i] == ' ') {
                    blank = i;
                    break;
                }
            }
            if (blank == std::string::npos) {
                // No blank in reach: the word is cut at width and the next line starts with its
                // remainder.
                lineEnd = next = pos + width;
            } else {
                lineEnd = blank;
                // Blanks before the break are dropped from the line and those after it skipped, so
                // runs of blanks vanish at line ends.
                while (lineEnd > pos && text[lineEnd - 1] == ' ')
                    --lineEnd;
                next = blank;
                while (next < size && text[next] == ' ')
                    ++next;
            }
        }
        if (!firstLine)
            result += prefix;
        result.append(text, pos, lineEnd - pos);
        result += suffix;
        firstLine = false;
        pos = next;
    }
    return result;
}

std::string hexEncode(const std::string& bytes)
{
    std::string result;
    result.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        // High nibble first: byte 0xA5 gives "a5".
        result += HEX_DIGITS[b >> 4];
        result += HEX_DIGITS[b & 0x0f];
    }
    return result;
}

std::string hexEncoded(const std::string& bytes) { return hexEncode(bytes); }

std::string hexDecode(const std::string& text)
{
    std::string result;
    result.reserve(text.size() / 2);
    std::string::size_type i = 0;
    // Stops when fewer than two characters remain; a leftover odd digit leaves i short of the size
    // and is reported as truncated.
    for (; i + 1 < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw debug::InvalidArgumentException("Input is not hex-encoded", __FILE__, __LINE__);
        // "7F" gives 7 * 16 + 15 = 127.
        result += static_cast<char>(high << 4 | low);
    }
    if (i != text.size())
        throw debug::InvalidArgumentException("Input is truncated", __FILE__, __LINE__);
    return result;
}

std::string generateUniqueId(const std::string& suffix)
{
    const unsigned long long seconds =
        static_cast<unsigned long long>(Timestamp::now().seconds());
    // The modulo keeps the pid within four hex digits: pid 70000 becomes 4465, 0x1171.
    const unsigned int pid = static_cast<unsigned int>(getpid()) % 65535;
    return itostr<unsigned long long>(seconds, 16, 8) + "-" + itostr<unsigned int>(pid, 16, 4) +
           "-" + suffix;
}

} // namespace base
} // namespace tamrix
