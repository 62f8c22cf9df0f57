/*
 * Binds the Regex interface to PCRE2 with 8-bit code units. The constructor compiles the pattern
 * once into an Implementation that copies share through SharedPtr. match() runs it with a
 * per-thread output vector and match context, whose limits it sets from the calling object before
 * each run. PCRE2 result codes are sorted into no match, RegexFailed for resource and subject
 * failures, and assertion failures for the rest. replace(), checkSubstitution() and the capturing
 * match() are built on the positional match().
 */
#include "libbase/Regex.h"

#include "libdebug/Assert.h"

// Must be defined before pcre2.h is included, so that the unsuffixed pcre2_* names select the
// 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tamrix {
namespace base {

namespace {

// Room for the whole match and 127 groups; patterns with more groups get an
// output vector of their own for each match.
const uint32_t OUTPUT_PAIRS = 128;

const char* resultText(int code)
{
    if (code >= 0)
        return "success";
    // The UTF-8 error codes form one contiguous negative range with ERR1 nearest zero, so a single
    // range test covers all of them.
    if (code <= PCRE2_ERROR_UTF8_ERR1 && code >= PCRE2_ERROR_UTF8_ERR21)
        return "invalid UTF-8 byte sequence";
    switch (code) {
    case PCRE2_ERROR_NOMATCH:
        return "no match";
    case PCRE2_ERROR_NULL:
        return "null argument";
    case PCRE2_ERROR_BADOPTION:
        return "bad option";
    case PCRE2_ERROR_BADMAGIC:
        return "bad magic number";
    case PCRE2_ERROR_NOMEMORY:
    // Both limits on memory are reported with the same text.
    case PCRE2_ERROR_HEAPLIMIT:
        return "out of memory";
    case PCRE2_ERROR_NOSUBSTRING:
        return "no substring";
    case PCRE2_ERROR_MATCHLIMIT:
        return "backtracking limit exceeded";
    case PCRE2_ERROR_CALLOUT:
        return "callout error";
    case PCRE2_ERROR_BADUTFOFFSET:
        return "bad UTF-8 byte offset";
    case PCRE2_ERROR_PARTIAL:
        return "partial match";
    case PCRE2_ERROR_INTERNAL:
        return "unexpected internal error";
    case PCRE2_ERROR_DFA_UITEM:
        return "unsupported item for DFA";
    case PCRE2_ERROR_DFA_UCOND:
        return "unsupported condition for DFA";
    case PCRE2_ERROR_DFA_WSSIZE:
        return "workspace exceeded for DFA";
    case PCRE2_ERROR_DFA_RECURSE:
        return "recursion limit exceeded for DFA";
    case PCRE2_ERROR_DEPTHLIMIT:
        return "recursion limit exceeded";
    case PCRE2_ERROR_RECURSELOOP:
        return "recursion loop";
    default:
        return "unknown error";
    }
}

bool isResourceFailure(int code)
{
    // The first two come from the limits that match() writes into the context; after any of these
    // four, match() renews the thread's state before throwing.
    return code == PCRE2_ERROR_DEPTHLIMIT || code == PCRE2_ERROR_MATCHLIMIT ||
           code == PCRE2_ERROR_NOMEMORY || code == PCRE2_ERROR_HEAPLIMIT;
}

// Failures that a pattern from outside brings about on some subjects, not
// faults of the caller: a pattern that switches itself to UTF-8 ("(*UTF)")
// meets bytes that are not UTF-8 or an offset inside a character, and a
// recursion that comes back to the same position without consuming.
bool isSubjectFailure(int code)
{
    return (code <= PCRE2_ERROR_UTF8_ERR1 && code >= PCRE2_ERROR_UTF8_ERR21) ||
           code == PCRE2_ERROR_BADUTFOFFSET || code == PCRE2_ERROR_RECURSELOOP;
}

// The exception carries this helper's file and line, not the caller's.
[[noreturn]] void throwRegexFailed(const char* reason)
{
    RegexFailed e(__FILE__, __LINE__);
    e.setMessage("Cannot apply regex", reason);
    throw e;
}

[[noreturn]] void throwInvalidSubstitution(const char* detail)
{
    InvalidSubstitutionPattern e(__FILE__, __LINE__);
    e.setMessage("Invalid substitution pattern", detail);
    throw e;
}

// The output vector and limits of the matches of one thread, allocated once
// per thread rather than per match.
class MatchState {
public:
    // Allocation happens at once and may throw RegexFailed; a thread's first call to matchState()
    // then fails, and the next call constructs again.
    MatchState() : m_data(nullptr), m_context(nullptr) { allocate(); }
    ~MatchState() { release(); }
    MatchState(const MatchState&) = delete;
    MatchState& operator=(const MatchState&) = delete;

    pcre2_match_data* data() const { return m_data; }
    pcre2_match_context* context() const { return m_context; }

    // The match data keeps its backtracking frames between matches; after a
    // match that ran into a limit they are at their largest, so they are
    // given back.
    void renew()
    {
        // Releasing first means that, if allocate() throws, both pointers are null; matchState()
        // sees a null data() and retries on the next match.
        release();
        allocate();
    }

private:
    void allocate()
    {
        m_data = pcre2_match_data_create(OUTPUT_PAIRS, nullptr);
        m_context = pcre2_match_context_create(nullptr);
        // Either allocation failing frees both, so no half-built state remains.
        if (!m_data || !m_context) {
            release();
            throwRegexFailed(resultText(PCRE2_ERROR_NOMEMORY));
        }
    }

    void release()
    {
        pcre2_match_data_free(m_data);
        pcre2_match_context_free(m_context);
        m_data = nullptr;
        m_context = nullptr;
    }

    pcre2_match_data* m_data;
    pcre2_match_context* m_context;
};

MatchState& matchState()
{
    // One state per thread, so matches that run concurrently on copies of one Regex never share an
    // output vector or a context.
    thread_local MatchState state;
    // The state is empty after a renew() that threw; allocation is retried here.
    if (!state.data())
        state.renew();
    return state;
}

// Frees a per-match output vector on every way out of match(), including throws; it holds null
// when the thread's vector is used.
class MatchDataGuard {
public:
    explicit MatchDataGuard(pcre2_match_data* data) : m_data(data) {}
    ~MatchDataGuard() { pcre2_match_data_free(m_data); }
    MatchDataGuard(const MatchDataGuard&) = delete;
    MatchDataGuard& operator=(const MatchDataGuard&) = delete;

private:
    pcre2_match_data* m_data;
};

// pattern() returns a reference, so the empty regex needs text that lives as long as the program.
const std::string EMPTY_PATTERN;

} // namespace

// Owns the compiled code and frees it once the last Regex sharing it is gone; captures is the
// pattern's group count, without the whole match.
class Regex::Implementation {
public:
    Implementation(const std::string& pattern, pcre2_code* compiled, int32_t captures)
        : pattern(pattern), compiled(compiled), captures(captures)
    {
    }
    ~Implementation() { pcre2_code_free(compiled); }
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    std::string pattern;
    pcre2_code* compiled;
    int32_t captures;
};

// Only its address is used, as the sentinel that ends the optional arguments.
std::string Regex::NO_MORE_ARGS;

uint64_t Regex::Match::begin() const
{
    // Reading the position of a group that did not take part is an assertion failure; callers test
    // used() first.
    TAMRIX_ASSERT(m_used);
    return m_begin;
}

uint64_t Regex::Match::end() const
{
    TAMRIX_ASSERT(m_used);
    return m_end;
}

uint64_t Regex::Match::length() const
{
    TAMRIX_ASSERT(m_used);
    return m_end - m_begin;
}

// No compiled pattern: match() succeeds with an empty match at the offset.
Regex::Regex() : m_matchLimit(DEFAULT_MATCH_LIMIT), m_depthLimit(DEFAULT_DEPTH_LIMIT) {}

Regex::Regex(const std::string& pattern, BitFlags<RegexFlags, 32> flags)
    : m_matchLimit(DEFAULT_MATCH_LIMIT), m_depthLimit(DEFAULT_DEPTH_LIMIT)
{
    // Each flag maps to one PCRE2 compile option; no other options are set.
    uint32_t options = 0;
    if (flags & REGEX_CASELESS)
        options |= PCRE2_CASELESS;
    if (flags & REGEX_MULTILINE)
        options |= PCRE2_MULTILINE;
    if (flags & REGEX_DOTALL)
        options |= PCRE2_DOTALL;
    if (flags & REGEX_NO_AUTO_CAPTURE)
        options |= PCRE2_NO_AUTO_CAPTURE;

    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The length is passed explicitly, so NUL bytes inside the pattern are part of it.
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         options, &error, &errorOffset, nullptr);
    if (!compiled) {
        PCRE2_UCHAR text[256];
        // A negative result, from an unknown code or a message too long for the buffer, leaves an
        // empty reason rather than a partial one.
        if (pcre2_get_error_message(error, text, sizeof(text)) < 0)
            text[0] = 0;
        InvalidRegexPattern e(__FILE__, __LINE__);
        e.setMessage("Invalid regex pattern", reinterpret_cast<const char*>(text));
        throw e;
    }

    uint32_t captures = 0;
    // Failure here is treated as an internal fault, after the compiled code is freed.
    if (pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &captures) != 0) {
        pcre2_code_free(compiled);
        TAMRIX_FAIL("pcre2_pattern_info failed");
    }

    Implementation* impl;
    // Until the Implementation exists nothing else owns compiled, so a failed allocation must free
    // it here.
    try {
        impl = new Implementation(pattern, compiled, static_cast<int32_t>(captures));
    } catch (...) {
        pcre2_code_free(compiled);
        throw;
    }
    m_impl = SharedPtr<Implementation>(impl);
}

void Regex::swap(Regex& other)
{
    m_impl.swap(other.m_impl);
    std::swap(m_matchLimit, other.m_matchLimit);
    std::swap(m_depthLimit, other.m_depthLimit);
}

const std::string& Regex::pattern() const
{
    return m_impl.empty() ? EMPTY_PATTERN : m_impl->pattern;
}

bool Regex::match(const std::string& subject) const
{
    return match(subject.data(), subject.size(), 0, nullptr);
}

bool Regex::match(const char* buffer, size_t length, size_t offset, Matches* matches) const
{
    TAMRIX_ASSERT(buffer != 0);
    TAMRIX_ASSERT(offset <= length);

    // The empty regex fills matches with one entry only, however the caller's vector was sized.
    if (m_impl.empty()) {
        if (matches) {
            matches->clear();
            matches->push_back(Match(offset, offset));
        }
        return true;
    }

    MatchState& state = matchState();
    pcre2_match_data* data = state.data();
    pcre2_match_data* own = nullptr;
    // One pair per group plus the whole match; a pattern with 200 groups needs 201 pairs, more
    // than the 128 of the thread's vector, so it gets a vector of its own for this call.
    const uint32_t pairs = static_cast<uint32_t>(m_impl->captures) + 1;
    if (pairs > OUTPUT_PAIRS) {
        own = pcre2_match_data_create(pairs, nullptr);
        if (!own)
            throwRegexFailed(resultText(PCRE2_ERROR_NOMEMORY));
        data = own;
    }
    MatchDataGuard guard(own);

    // The context is shared by every Regex used on this thread, so this object's limits are
    // written before each run.
    pcre2_set_match_limit(state.context(), m_matchLimit);
    pcre2_set_depth_limit(state.context(), m_depthLimit);
    // The whole buffer is passed with a start offset, so lookbehinds and anchors can see text
    // before the offset.
    const int rc = pcre2_match(m_impl->compiled, reinterpret_cast<PCRE2_SPTR>(buffer), length, offset,
                               0, data, state.context());
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    // Renewing before the throw gives back the frames that grew to their largest in the failed
    // run.
    if (isResourceFailure(rc)) {
        state.renew();
        throwRegexFailed(resultText(rc));
    }
    if (isSubjectFailure(rc))
        throwRegexFailed(resultText(rc));
    // Any other negative code is treated as a programming fault, not as an exception for the
    // caller.
    if (rc < 0)
        TAMRIX_FAIL("pcre_exec failed, %s", resultText(rc));

    if (matches) {
        // PCRE reports pairs only up to the last group that took part; the
        // later ones, and groups whose pair is unset, are marked not used.
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        // A result of zero means the vector filled up, so every pair it holds counts as reported;
        // otherwise rc is the number of leading pairs that were set.
        const uint32_t reported = rc == 0 ? pcre2_get_ovector_count(data) : static_cast<uint32_t>(rc);
        matches->clear();
        matches->reserve(pairs);
        // Each group gets an entry: "(a)|(b)" on "a" returns 2, so group 2 is added as not used,
        // and "(a)?(b)" on "b" leaves group 1 unset and not used.
        for (uint32_t i = 0; i < pairs; ++i) {
            if (i < reported && vector[2 * i] != PCRE2_UNSET)
                matches->push_back(Match(vector[2 * i], vector[2 * i + 1]));
            else
                matches->push_back(Match());
        }
    }
    return true;
}

bool Regex::match(const std::string& subject, std::string* a1, std::string* a2, std::string* a3,
                  std::string* a4, std::string* a5, std::string* a6, std::string* a7,
                  std::string* a8, std::string* a9, std::string* a10) const
{
    // Arguments are taken up to the first sentinel; null pointers before it still count, and their
    // groups are skipped.
    std::string* const all[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    std::vector<std::string*> args;
    for (std::string* arg : all) {
        if (arg == &NO_MORE_ARGS)
            break;
        args.push_back(arg);
    }
    // For example "(\\d+)-(\\d+)" must be given exactly two arguments; the empty regex cannot be
    // used here.
    TAMRIX_ASSERT(!m_impl.empty() && (args.size() == (size_t)m_impl->captures));

    Matches matches;
    if (!match(subject.data(), subject.size(), 0, &matches))
        return false;
    TAMRIX_ASSERT(args.size() == matches.size() - 1);

    // Arguments are written only after a successful match; argument i receives group i + 1, since
    // entry 0 is the whole match.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string* arg = args[i];
        if (!arg)
            continue;
        arg->clear();
        const Match& group = matches[i + 1];
        if (group.used())
            arg->assign(subject, group.begin(), group.length());
    }
    return true;
}

uint32_t Regex::replace(std::string& subject, const std::string& substitution,
                        RegexReplaceMode mode) const
{
    std::string result;
    size_t offset = 0;
    uint32_t count = 0;
    Matches matches;
    while (match(subject.data(), subject.size(), offset, &matches)) {
        const Match& whole = matches[0];
        // An empty whole match stops the loop uncounted: "x*" on "abc" matches empty at 0, so
        // nothing is replaced and 0 is returned.
        if (whole.begin() == whole.end())
            break;
        // Copies the unmatched text between the end of the previous match and this one.
        result.append(subject, offset, whole.begin() - offset);
        appendExpand(result, substitution, subject.data(), subject.size(), matches);
        offset = whole.end();
        ++count;
        // For example "a" with REPLACE_ALL on "aXa" replaces at 0, continues from 1, replaces at
        // 2, and stops because the offset 3 reaches the end; count is 2.
        if (mode != REPLACE_ALL || offset >= subject.size())
            break;
    }
    // The result is built apart and swapped in only at the end, so a throw from match() or
    // appendExpand() leaves the subject as it was.
    result.append(subject, offset, std::string::npos);
    subject.swap(result);
    return count;
}

void Regex::checkSubstitution(const std::string& substitution) const
{
    // One entry per group, none of them used: only the substitution's own
    // form is checked.
    const Matches groups(m_impl.empty() ? 1 : static_cast<size_t>(m_impl->captures) + 1);
    std::string expanded;
    // No entry is used, so the empty data is never read; for the empty regex only \0 is accepted.
    appendExpand(expanded, substitution, "", 0, groups);
}

std::string Regex::escape(const std::string& text)
{
    if (text.empty())
        return std::string();
    // \Q...\E quotes literally, but a "\E" inside the text would end the quoting early, so each
    // one is spliced out: "a\Eb" becomes "\Qa\E\\E\Qb\E". Empty text gives an empty pattern, which
    // matches the empty string anywhere.
    std::string result = "\\Q";
    size_t start = 0;
    size_t found;
    while ((found = text.find("\\E", start)) != std::string::npos) {
        result.append(text, start, found - start);
        // End quoting, a literal backslash and E, resume quoting.
        result += "\\E\\\\E\\Q";
        start = found + 2;
    }
    result.append(text, start, std::string::npos);
    result += "\\E";
    return result;
}

void Regex::appendExpand(std::string& out, const std::string& substitution, const char* data,
                         size_t length, const Matches& matches)
{
    const size_t size = substitution.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = substitution[i];
        // A lone backslash at the end is copied as it is.
        if (c != '\\' || i + 1 == size) {
            out += c;
            continue;
        }
        const char next = substitution[++i];
        // References are one digit only: "\12" is group 1 followed by a literal '2'. A group the
        // pattern lacks throws, and a group that did not take part expands to nothing.
        if (next >= '0' && next <= '9') {
            const size_t index = static_cast<size_t>(next - '0');
            if (index >= matches.size())
                throwInvalidSubstitution("invalid back reference");
            const Match& match = matches[index];
            if (!match.used())
                continue;
            // Positions must lie inside data; matches from a longer subject fail here.
            TAMRIX_ASSERT(match.begin() <= length);
            TAMRIX_ASSERT(match.end() <= length);
            out.append(data + match.begin(), match.length());
        } else if (next == '\\') {
            out += '\\';
        } else {
            throwInvalidSubstitution("invalid escape sequence");
        }
    }
}

} // namespace base
} // namespace tamrix
