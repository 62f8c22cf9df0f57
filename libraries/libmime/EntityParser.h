// The MIME parser behind Entity::parse: reads a whole store through one
// buffered stream into a tree of entities whose bodies stay in the store as
// byte ranges. Header fields are read with the RFC 2822 header shims,
// multipart bodies are split at their delimiter lines (a CR LF or LF in
// front of a delimiter belongs to it) into preamble, parts and postamble,
// and a message/rfc822 body becomes one embedded message, down to the depth
// it is given. Nesting is followed with a stack of its own, not by
// recursion, so no input can exhaust the call stack.
//
// Given the store and the parser flags; fills a fresh entity. Failures are
// io::ParseFailed with the texts "Invalid mime header", "Missing mime
// boundary" and "Missing Content-Type header", and store errors.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libio/InputStream.h"
#include "libmime/ParserFlags.h"
#include "libmime/Store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace mime {

class Entity;

class EntityParser {
public:
    // The stream reads the store in blocks of this size ...
    static constexpr std::size_t BUFFER_SIZE = 65536;
    // ... and can go back this far: further than any header name with its
    // blanks and any delimiter line can make it go.
    static constexpr std::size_t REWIND_LIMIT = 8192;
    // A boundary longer than a mail line may be is not used for splitting.
    static constexpr std::size_t MAX_BOUNDARY_LENGTH = 998;

    EntityParser(base::SharedPtr<Store> store, const ParserFlagSet& flags);
    ~EntityParser();

    EntityParser(const EntityParser&) = delete;
    EntityParser& operator=(const EntityParser&) = delete;

    // Parses the store from its first byte into the entity.
    void parse(Entity& entity, unsigned int depth);

private:
    struct Frame;

    void parseHeader(Entity& entity);
    // Up to the next delimiter of an open multipart, or the end; returns the
    // number of enclosing levels that must end.
    unsigned int parseBodySimple();
    // The index of the delimiter that follows (innermost 0), or -1 with
    // nothing consumed; the stream is left behind the boundary text.
    int matchBoundary();
    // Reads the rest of a delimiter line and its line end; true for "--".
    bool readDelimiterRest();
    // A CR if one comes, an LF if one comes, and the characters up to the
    // next CR or LF, appended to the target (or dropped without one).
    void readLine(std::string* target);
    void finish(std::vector<Frame>& stack, unsigned int levels);
    bool atEnd() { return m_stream->peek() < 0; }

    base::SharedPtr<Store> m_store;
    ParserFlagSet m_flags;
    base::UniquePtr<io::InputStream> m_stream;
    // The boundaries of the open multiparts, innermost last.
    std::vector<std::string> m_boundaries;
    std::vector<char> m_chunk;
    unsigned int m_result;
};

} // namespace mime
} // namespace tamrix
