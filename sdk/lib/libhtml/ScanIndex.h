// What the tokeniser has learnt about one input while it runs: where the
// next ">", quote, "-->", "]]>" and script or style end lie, where runs of
// name, key, value and blank bytes end, and for the attribute lists of tags
// which start positions lead to a failure and which lead to a ">" (with the
// pairs on the way). A construct that is never closed is read to the end of
// the input and then read again from just after its "<"; with these answers
// each later attempt costs constant time, so tokenising stays linear in the
// input plus the events it reports. Given the buffer (not owned); produces
// positions and attribute lists. Nothing fails except memory.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tamrix {
namespace html {

class ScanIndex {
public:
    typedef std::vector<std::pair<std::string, std::string>> Attributes;

    static constexpr std::uint64_t NONE = UINT64_MAX;

    enum Run { RUN_ALNUM, RUN_KEY, RUN_VALUE, RUN_SPACE, NUMBER_OF_RUNS };
    enum Pattern { COMMENT_END, CDATA_END, NUMBER_OF_PATTERNS };
    enum Special { SPECIAL_SCRIPT, SPECIAL_STYLE, NUMBER_OF_SPECIALS };

    // How an attribute list starting at some position ends.
    struct Walk {
        bool closes;           // at a ">", else the tag cannot be read
        std::uint64_t close;   // the position of that ">"
        std::uint64_t stop;    // where the walk learnt its outcome
        std::uint64_t kept;    // pairs the list holds
        bool merged;           // stop is the start of a recorded list
    };

    // Where the content of a script or style element ends.
    struct SpecialEnd {
        std::uint64_t at; // position of the "</" that ends it, NONE: the input
        bool fails;       // "</" there is followed by no letter or digit
    };

    ScanIndex(const char* data, std::uint64_t size);

    // The first position >= from holding c ('>', '"' or '\''), or NONE.
    std::uint64_t findByte(char c, std::uint64_t from);
    // The first position >= from where the pattern starts, or NONE.
    std::uint64_t findPattern(Pattern pattern, std::uint64_t from);
    // The end of the run of bytes of the class that starts at from.
    std::uint64_t runEnd(Run run, std::uint64_t from);
    SpecialEnd specialEnd(Special special, std::uint64_t from);

    // The outcome of the attribute list that starts at top (after the tag
    // name and its blanks); marker is the key dropped with an empty value.
    Walk probe(std::uint64_t top, char marker);
    // After a failed probe: remembers that every start on the way fails.
    void markFailed(std::uint64_t top, const Walk& walk);
    // After a closing probe: the list itself; record keeps the starts on the
    // way (for a tag whose region will be read again).
    void collect(std::uint64_t top, char marker, const Walk& walk, bool record, Attributes& out);

private:
    struct Range {
        std::uint64_t from = NONE;
        std::uint64_t at = NONE;
    };

    // One key-value step of an attribute list.
    struct Step {
        std::uint64_t keyBegin, keyEnd, valueBegin, valueEnd;
        std::uint64_t next;
        bool pair; // a pair is read (its key is not empty)
        bool kept; // and not dropped as the marker
    };

    // A kept pair of a recorded list, or the end of one (not kept; for a
    // list joining an older one, the link to where it joins). Every start on
    // a recorded list points at the first record at or after it.
    struct Record {
        std::uint32_t keyBegin, keyEnd, valueBegin, valueEnd;
        std::uint32_t close;
        std::uint32_t keptFromHere; // kept pairs from here to the ">"
        std::int32_t nextKept;      // the next kept record, or -1
        bool kept;
    };

    static constexpr std::uint32_t UNKNOWN_START = 0;
    static constexpr std::uint32_t FAILING_START = 1;

    int byte(std::uint64_t pos) const
    {
        return pos < m_size ? static_cast<unsigned char>(m_data[pos]) : -1;
    }
    std::uint64_t skipSpace(std::uint64_t pos) { return runEnd(RUN_SPACE, pos); }
    bool step(std::uint64_t top, char marker, Step& s);
    std::uint32_t startState(std::uint64_t pos) const;
    void setStartState(std::uint64_t pos, std::uint32_t state);
    bool remember() const;
    std::uint64_t searchPattern(Pattern pattern, std::uint64_t from, std::uint64_t limit) const;
    void appendRecorded(std::int32_t index, Attributes& out) const;
    std::int32_t firstKept(std::int32_t index) const;

    const char* m_data;
    std::uint64_t m_size;
    Range m_bytes[3];
    Range m_patterns[NUMBER_OF_PATTERNS];
    Range m_runs[NUMBER_OF_RUNS];
    Range m_specials[NUMBER_OF_SPECIALS];
    bool m_specialFails[NUMBER_OF_SPECIALS];
    // Per start position: unknown, failing, or 2 + its record. A few are
    // kept in a hash map; many in a vector over every position.
    std::unordered_map<std::uint64_t, std::uint32_t> m_sparseStarts;
    std::vector<std::uint32_t> m_starts;
    std::vector<Record> m_records;
};

} // namespace html
} // namespace tamrix
