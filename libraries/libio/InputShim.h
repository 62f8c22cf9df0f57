// The base of every parser element (shim) and the functions that run shims
// over an input stream. A shim consumes what it matches and stores what it
// read into targets of the caller's, or throws: MatchFailed for a mismatch
// that a choice may answer by rewinding, any other ParseFailed to end the
// parse. Targets are not restored when a choice rewinds.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {

class InputStream;

class input_shim {
public:
    virtual ~input_shim();
    virtual void parse(InputStream& stream) const = 0;
};

// Runs the shim; chained shims run only while the ones before succeed.
inline InputStream& operator>>(InputStream& stream, const input_shim& shim)
{
    shim.parse(stream);
    return stream;
}

// Whether the shim matches here; the stream is left where it was, or, when
// its history no longer reaches back that far, RewindFailed.
bool peek(InputStream& stream, const input_shim& shim);
// Runs the shim, keeping what it consumed on success; on MatchFailed the
// stream goes back and the result is false (RewindFailed when it cannot go
// back). Other failures pass through.
bool tryparse(InputStream& stream, const input_shim& shim);
// Runs the shim over a text and returns the count of bytes consumed; the
// whole text need not be used.
std::uint64_t parse(const std::string& text, const input_shim& shim);

// One byte; MatchFailed "Character" at the end of input.
InputStream& operator>>(InputStream& stream, char& c);
// One word: white space skipped, then everything up to the next tab, line
// feed, carriage return or blank. Unbounded: for local files only.
InputStream& operator>>(InputStream& stream, std::string& word);

} // namespace io
} // namespace tamrix
