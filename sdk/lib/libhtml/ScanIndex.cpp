/*
 * Answers forward scans over one fixed buffer: byte and pattern searches, character runs, end tags
 * of special elements, and walks over a tag's attribute list. Each scan is cached, so queries from
 * repeated or nearby starts reuse earlier work. Each search kind keeps one Range, its last start
 * and answer; a new start before it scans only up to that start. Attribute walks made with the
 * marker '/' also leave per-position start states pointing into a record list. A later walk that
 * reaches a recorded start then takes the rest of the list, the closing position and the kept
 * count from the records.
 */
#include "libhtml/ScanIndex.h"

#include "libdebug/Assert.h"
#include "libhtml/Ascii.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tamrix {
namespace html {

namespace {

const char* const PATTERNS[ScanIndex::NUMBER_OF_PATTERNS] = {"-->", "]]>"};
const char* const SPECIAL_NAMES[ScanIndex::NUMBER_OF_SPECIALS] = {"script", "style"};

// '>' and '"' each have their own cache slot; any other byte, the single quote included, uses the
// third.
int byteSlot(char c)
{
    return c == '>' ? 0 : c == '"' ? 1 : 2;
}

bool inRun(ScanIndex::Run run, int c)
{
    switch (run) {
    case ScanIndex::RUN_ALNUM:
        return ascii::isAlnum(c);
    case ScanIndex::RUN_KEY:
        return !ascii::isSpace(c) && c != '=' && c != '>';
    case ScanIndex::RUN_VALUE:
        return !ascii::isSpace(c) && c != '>';
    default:
        return ascii::isSpace(c);
    }
}

// A cached answer covers every query from its start up to its result.
bool covers(std::uint64_t from, std::uint64_t at, std::uint64_t query)
{
    // A Range (from, at) says the first hit at or after from is at, so any query in [from, at]
    // shares that answer. Example: a cached (10, 40) answers 25 with 40 but not 5 or 41; with at
    // NONE, every query from 10 on has no hit.
    return from != ScanIndex::NONE && query >= from && (at == ScanIndex::NONE || query <= at);
}

} // namespace

ScanIndex::ScanIndex(const char* data, std::uint64_t size)
    : m_data(data), m_size(size), m_specialFails()
{
}

std::uint64_t ScanIndex::findByte(char c, std::uint64_t from)
{
    Range& range = m_bytes[byteSlot(c)];
    if (covers(range.from, range.at, from))
        return range.at;
    // Only the part before the known answer needs a look.
    const std::uint64_t limit = range.from != NONE && from < range.from ? range.from : m_size;
    std::uint64_t found = NONE;
    if (from < limit) {
        const void* hit = std::memchr(m_data + from, c, limit - from);
        if (hit)
            found = static_cast<const char*>(hit) - m_data;
    }
    if (found == NONE && limit != m_size)
        found = range.at;
    range.from = from;
    range.at = found;
    return found;
}

std::uint64_t ScanIndex::searchPattern(Pattern pattern, std::uint64_t from,
                                       std::uint64_t limit) const
{
    // Occurrences that start in [from, limit).
    const std::size_t length = std::strlen(PATTERNS[pattern]);
    if (from >= limit)
        return NONE;
    // The window reaches length - 1 bytes past limit so that a match starting just before limit is
    // seen whole. Example: "-->" from 0 with limit 10 searches bytes 0 to 11 and catches a match
    // at 9.
    const std::uint64_t end = limit + length - 1 < m_size ? limit + length - 1 : m_size;
    if (end < from + length)
        return NONE;
    const std::string_view text(m_data + from, end - from);
    const std::size_t hit = text.find(PATTERNS[pattern]);
    return hit == std::string_view::npos ? NONE : from + hit;
}

std::uint64_t ScanIndex::findPattern(Pattern pattern, std::uint64_t from)
{
    Range& range = m_patterns[pattern];
    if (covers(range.from, range.at, from))
        return range.at;
    const bool before = range.from != NONE && from < range.from;
    std::uint64_t found = searchPattern(pattern, from, before ? range.from : m_size);
    if (found == NONE && before)
        found = range.at;
    range.from = from;
    range.at = found;
    return found;
}

std::uint64_t ScanIndex::runEnd(Run run, std::uint64_t from)
{
    Range& range = m_runs[run];
    // Every start from the cached start up to the cached end lies inside the same run or at its
    // end, so each gives the same end.
    if (range.from != NONE && from >= range.from && from <= range.at)
        return range.at;
    std::uint64_t end = from;
    while (end < m_size && inRun(run, static_cast<unsigned char>(m_data[end])))
        ++end;
    range.from = from;
    range.at = end;
    return end;
}

ScanIndex::SpecialEnd ScanIndex::specialEnd(Special special, std::uint64_t from)
{
    Range& range = m_specials[special];
    bool& fails = m_specialFails[special];
    if (covers(range.from, range.at, from))
        return SpecialEnd{range.at, fails};
    const std::uint64_t limit = range.from != NONE && from < range.from ? range.from : NONE;
    const char* name = SPECIAL_NAMES[special];
    const std::size_t nameLength = std::strlen(name);
    const std::string_view text(m_data, m_size);
    std::uint64_t pos = from;
    for (;;) {
        const std::size_t hit = pos < m_size ? text.find("</", pos) : std::string_view::npos;
        if (hit == std::string_view::npos || (limit != NONE && hit >= limit)) {
            if (limit == NONE) {
                range.at = NONE;
                fails = false;
            }
            // Otherwise the answer known from the later start holds.
            range.from = from;
            return SpecialEnd{range.at, fails};
        }
        const std::uint64_t runStart = hit + 2;
        const std::uint64_t runStop = runEnd(RUN_ALNUM, runStart);
        const bool empty = runStop == runStart;
        // The search stops at a tag whose name is empty or equals the special name ignoring case;
        // any other tag is skipped past its "</". Example: from 0 in "a</b></SCRIPT>", the "</b"
        // at 1 is skipped and 5 is returned with fails false; a "</ " is returned at once with
        // fails true.
        if (empty || ascii::equalNoCase(m_data + runStart, runStop - runStart, name, nameLength)) {
            range.from = from;
            range.at = hit;
            fails = empty;
            return SpecialEnd{hit, empty};
        }
        pos = runStart;
    }
}

bool ScanIndex::step(std::uint64_t top, char marker, Step& s)
{
    const int c = byte(top);
    std::uint64_t after;
    // A quoted key runs to the matching quote, or to the end of the data if there is none; the
    // item resumes after the quote.
    if (c == '"' || c == '\'') {
        const std::uint64_t quote = findByte(static_cast<char>(c), top + 1);
        s.keyBegin = top + 1;
        s.keyEnd = quote == NONE ? m_size : quote;
        after = quote == NONE ? m_size : quote + 1;
    } else if (c == '=') {
        return false;
    } else {
        s.keyBegin = top;
        s.keyEnd = runEnd(RUN_KEY, top);
        after = s.keyEnd;
    }
    const std::uint64_t blank = skipSpace(after);
    s.pair = s.keyEnd > s.keyBegin;
    s.valueBegin = s.valueEnd = blank;
    s.next = blank;
    if (s.pair && byte(blank) == '=') {
        const std::uint64_t value = skipSpace(blank + 1);
        if (value >= m_size)
            return false;
        const int v = byte(value);
        if (v == '"' || v == '\'') {
            const std::uint64_t quote = findByte(static_cast<char>(v), value + 1);
            s.valueBegin = value + 1;
            s.valueEnd = quote == NONE ? m_size : quote;
            after = quote == NONE ? m_size : quote + 1;
        } else if (v == '>') {
            s.valueBegin = s.valueEnd = value;
            after = value;
        } else {
            s.valueBegin = value;
            s.valueEnd = runEnd(RUN_VALUE, value);
            after = s.valueEnd;
        }
        s.next = skipSpace(after);
    }
    // A lone marker byte with no value is walked but not kept: with marker '/', the '/' of "<br
    // />" is dropped. An item with an empty quoted key is not kept either.
    s.kept = s.pair && !(s.keyEnd - s.keyBegin == 1 && m_data[s.keyBegin] == marker &&
                         s.valueEnd == s.valueBegin);
    return true;
}

bool ScanIndex::remember() const
{
    // Record positions are 32 bits wide.
    return m_size < 0x7FFFFFFFu;
}

std::uint32_t ScanIndex::startState(std::uint64_t pos) const
{
    // States come from the dense vector once it exists, else from the sparse map. A value other
    // than UNKNOWN_START and FAILING_START is a record index plus 2.
    if (!m_starts.empty())
        return m_starts[pos];
    if (m_sparseStarts.empty())
        return UNKNOWN_START;
    const auto found = m_sparseStarts.find(pos);
    return found == m_sparseStarts.end() ? UNKNOWN_START : found->second;
}

void ScanIndex::setStartState(std::uint64_t pos, std::uint32_t state)
{
    if (!m_starts.empty()) {
        m_starts[pos] = state;
        return;
    }
    m_sparseStarts[pos] = state;
    // Past one in 16 positions the vector is the smaller form.
    if (m_sparseStarts.size() > m_size / 16 + 1024) {
        m_starts.assign(m_size + 1, UNKNOWN_START);
        for (const auto& entry : m_sparseStarts)
            m_starts[entry.first] = entry.second;
        m_sparseStarts = std::unordered_map<std::uint64_t, std::uint32_t>();
    }
}

ScanIndex::Walk ScanIndex::probe(std::uint64_t top, char marker)
{
    std::uint64_t kept = 0;
    std::uint64_t pos = top;
    for (;;) {
        const std::uint32_t state = startState(pos);
        if (state == FAILING_START)
            return Walk{false, NONE, pos, 0, false};
        // A start known to fail ends the walk at once. A recorded start is reused only with marker
        // '/', the one marker records are made with, because which items are kept depends on the
        // marker.
        if (state != UNKNOWN_START && marker == '/') {
            const Record& record = m_records[state - 2];
            return Walk{true, record.close, pos, kept + record.keptFromHere, true};
        }
        if (pos >= m_size)
            return Walk{false, NONE, pos, 0, false};
        // A '>' at an item start closes the list; kept counts the items taken on the way.
        if (m_data[pos] == '>')
            return Walk{true, pos, pos, kept, false};
        Step s;
        if (!step(pos, marker, s))
            return Walk{false, NONE, pos, 0, false};
        kept += s.kept;
        pos = s.next;
    }
}

void ScanIndex::markFailed(std::uint64_t top, const Walk& walk)
{
    if (!remember())
        return;
    std::uint64_t pos = top;
    for (;;) {
        // Each item start up to the stop is marked, so a later probe from any of them fails
        // without walking.
        setStartState(pos, FAILING_START);
        if (pos == walk.stop)
            return;
        Step s;
        TAMRIX_ASSERT(step(pos, '/', s));
        pos = s.next;
    }
}

std::int32_t ScanIndex::firstKept(std::int32_t index) const
{
    return m_records[index].kept ? index : m_records[index].nextKept;
}

void ScanIndex::appendRecorded(std::int32_t index, Attributes& out) const
{
    while (index >= 0) {
        const Record& r = m_records[index];
        out.emplace_back(std::string(m_data + r.keyBegin, r.keyEnd - r.keyBegin),
                         std::string(m_data + r.valueBegin, r.valueEnd - r.valueBegin));
        index = r.nextKept;
    }
}

void ScanIndex::collect(std::uint64_t top, char marker, const Walk& walk, bool record,
                        Attributes& out)
{
    TAMRIX_ASSERT(walk.closes);
    out.clear();
    out.reserve(walk.kept);
    record = record && marker == '/' && remember();
    std::int32_t joined = -1;
    std::uint32_t keptAfter = 0;
    // The walk stopped at a recorded start: the pairs from there on are read from that record's
    // chain, and keptAfter counts them.
    if (walk.merged) {
        const std::int32_t merge = static_cast<std::int32_t>(startState(walk.stop) - 2);
        joined = firstKept(merge);
        keptAfter = m_records[merge].keptFromHere;
    }
    // Starts are recorded only where the list has some.
    record = record && top != walk.stop;
    const std::size_t first = m_records.size();
    // The new records are the kept items before the stop plus one closing record. Capacity at
    // least doubles when it grows, so repeated lists do not reallocate each time.
    const std::size_t needed = first + (walk.kept - keptAfter) + 1;
    if (record && m_records.capacity() < needed)
        m_records.reserve(std::max(needed, 2 * m_records.capacity()));
    std::uint64_t pos = top;
    while (pos != walk.stop) {
        Step s;
        TAMRIX_ASSERT(step(pos, marker, s));
        if (record) {
            // The next record appended is the first kept one from here (or
            // the closing one).
            setStartState(pos, static_cast<std::uint32_t>(2 + m_records.size()));
            if (s.kept) {
                Record r;
                r.keyBegin = static_cast<std::uint32_t>(s.keyBegin);
                r.keyEnd = static_cast<std::uint32_t>(s.keyEnd);
                r.valueBegin = static_cast<std::uint32_t>(s.valueBegin);
                r.valueEnd = static_cast<std::uint32_t>(s.valueEnd);
                r.close = static_cast<std::uint32_t>(walk.close);
                r.keptFromHere = 0;
                r.nextKept = -1;
                r.kept = true;
                m_records.push_back(r);
            }
        }
        if (s.kept)
            out.emplace_back(std::string(m_data + s.keyBegin, s.keyEnd - s.keyBegin),
                             std::string(m_data + s.valueBegin, s.valueEnd - s.valueBegin));
        pos = s.next;
    }
    appendRecorded(joined, out);
    if (!record)
        return;
    Record end;
    end.keyBegin = end.keyEnd = end.valueBegin = end.valueEnd = 0;
    end.close = static_cast<std::uint32_t>(walk.close);
    end.keptFromHere = keptAfter;
    end.nextKept = joined;
    end.kept = false;
    m_records.push_back(end);
    std::int32_t following = joined;
    // Runs back from the last new kept record, linking each to the next and counting the kept
    // items to the end. Example: new kept records 10 and 11 with closing record 12 and no merge
    // give record 11 nextKept -1 and count 1, and record 10 nextKept 11 and count 2.
    for (std::size_t i = m_records.size() - 1; i-- > first;) {
        Record& r = m_records[i];
        r.nextKept = following;
        r.keptFromHere = ++keptAfter;
        following = static_cast<std::int32_t>(i);
    }
}

} // namespace html
} // namespace tamrix
