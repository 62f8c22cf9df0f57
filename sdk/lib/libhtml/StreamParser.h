// The HTML tokeniser: cuts a byte buffer into events (text, verbatim text,
// comment, declaration, XML declaration, open tag with attributes, close
// tag) and hands each to a virtual operation. It never rejects input: a
// construct that does not parse turns its "<" into a one-byte verbatim text
// and reading goes on after it. Names and texts are passed as they stand
// (case kept, nothing decoded). Given the bytes; produces the events in
// document order. Only exceptions of the events other than ParseFailure
// leave parse(); events reported before stay reported.
//
// An unclosed construct is read up to the end of the input before it fails;
// the positions learnt then (ScanIndex) keep every later attempt constant in
// cost, so a parse costs time linear in the input plus the events.
#pragma once

#include "libbase/Virtual.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace html {

class MemoryStream;
class ScanIndex;

class StreamParser : public base::Virtual {
public:
    // (name, value) pairs in input order; duplicates kept.
    typedef std::vector<std::pair<std::string, std::string>> Attributes;

    StreamParser();
    ~StreamParser() override;

    void parse(const char* data, std::size_t size);
    void parse(const std::string& text);

protected:
    virtual void onXmlDeclaration(const std::string& name, const Attributes& attributes) = 0;
    virtual void onDeclaration(const std::string& name, const std::string& text) = 0;
    virtual void onComment(const std::string& text) = 0;
    virtual void onText(const std::string& text) = 0;
    virtual void onCdata(const std::string& text) = 0;
    virtual void onOpen(const std::string& name, const Attributes& attributes) = 0;
    virtual void onClose(const std::string& name) = 0;

    // The steps of the main loop, each at the first byte of its construct.
    // A step that returns false found no construct; the position is then
    // unspecified and the main loop recovers.
    bool parseText(MemoryStream& stream);
    bool parseCdata(MemoryStream& stream);
    bool parseComment(MemoryStream& stream);
    bool parseXmlDeclaration(MemoryStream& stream);
    bool parseDeclaration(MemoryStream& stream);
    bool parseClose(MemoryStream& stream);
    bool parseOpen(MemoryStream& stream);
    // The content of a script or style element, after its open tag.
    bool parseSpecialTag(MemoryStream& stream, const std::string& name);
    // The attribute list after a tag name; marker is the key that is
    // dropped with an empty value ("/" or "?"). On success the stream stands
    // at the closing ">".
    bool parseAttributes(MemoryStream& stream, char marker, Attributes& attributes);

private:
    // The name run from the position, else false.
    bool readName(MemoryStream& stream, std::string& name);
    bool step(MemoryStream& stream);

    ScanIndex* m_index; // during parse() only
};

} // namespace html
} // namespace tamrix
