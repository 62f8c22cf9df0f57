/*
 * Turns the bytes of a store into a tree of entities in one forward pass over a buffered stream,
 * going back only a short way after a failed match. parse keeps a stack of frames, one per entity
 * still open, and each step acts on the top frame according to its stage; a child is pushed as a
 * new frame rather than parsed by recursion. m_boundaries holds the boundaries of the open
 * multiparts, innermost last, and matchBoundary reports which of them the next delimiter belongs
 * to. finish records an entity's byte ranges and leaves in m_result how many more enclosing levels
 * must end, which the parent frame reads in its next step.
 */
#include "libmime/EntityParser.h"

#include "libdebug/Assert.h"
#include "libio/InputShims.h"
#include "libio/IoException.h"
#include "libmime/Entity.h"
#include "libmime/MimeShims.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace mime {

namespace {

// The first piece of a line that readLine looks at.
const std::size_t FIRST_CHUNK = 128;

[[noreturn]] void missingBoundary()
{
    throw io::ParseFailed("Missing mime boundary", __FILE__, __LINE__);
}

} // namespace

// One entity still being parsed: start is where its header begins, bodyStart where its body begins
// after the empty line, and closed is set once its closing delimiter has been read.
struct EntityParser::Frame {
    enum Stage { HEADER, PREAMBLE, NEXT_PART, AFTER_PART, EPILOGUE, AFTER_MESSAGE };

    Entity* entity;
    unsigned int depth;
    std::int64_t start;
    std::int64_t bodyStart;
    Stage stage;
    bool closed;
    // A multipart/digest: its parts without a Content-Type are mails.
    bool digest;
};

EntityParser::EntityParser(base::SharedPtr<Store> store, const ParserFlagSet& flags)
    : m_store(store), m_flags(flags), m_result(0)
{
    TAMRIX_ASSERT(!m_store.empty());
    const long size = m_store->size();
    // A small store needs no more room than it has bytes.
    const std::size_t room = static_cast<std::size_t>(size) + 1;
    // The stream's rewind range and the chunk size. For a 500-byte store room is 501, so history
    // and the stream buffer are both 501; for a 1 MB store history is 8192 and the buffer 65536.
    const std::size_t history = std::min(room, REWIND_LIMIT);
    m_chunk.resize(history);
    base::SharedPtr<io::Device> window = m_store->read(0, size);
    m_stream.reset(new io::InputStream(window, std::min(room, BUFFER_SIZE), history));
}

EntityParser::~EntityParser() = default;

void EntityParser::parse(Entity& top, unsigned int depth)
{
    std::vector<Frame> stack;
    stack.push_back(Frame{&top, depth, 0, 0, Frame::HEADER, false, false});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Entity& entity = *frame.entity;
        switch (frame.stage) {
        case Frame::HEADER: {
            frame.start = m_stream->tell();
            parseHeader(entity);
            frame.bodyStart = m_stream->tell();
            // At depth 0 no type is examined, so the body is kept whole.
            if (frame.depth > 0) {
                const std::string type = entity.contentType();
                if (type.compare(0, 10, "multipart/") == 0) {
                    const std::string boundary = entity.boundary();
                    // An empty or over-long boundary is not pushed, and the multipart is read as a
                    // simple body.
                    if (!boundary.empty() && boundary.size() <= MAX_BOUNDARY_LENGTH) {
                        m_boundaries.push_back(boundary);
                        frame.digest = type == "multipart/digest";
                        frame.stage = Frame::PREAMBLE;
                        break;
                    }
                } else if (type == "message/rfc822") {
                    entity.m_parts.push_back(base::UniquePtr<Entity>(new Entity(entity.m_backend)));
                    frame.stage = Frame::AFTER_MESSAGE;
                    // The child is built before push_back, which may reallocate the stack and
                    // invalidate frame.
                    const Frame child{entity.m_parts.back().get(), frame.depth - 1, 0, 0, Frame::HEADER, false,
                                      false};
                    stack.push_back(child);
                    break;
                }
            }
            finish(stack, parseBodySimple());
            break;
        }
        case Frame::PREAMBLE:
            for (;;) {
                if (atEnd()) {
                    frame.stage = Frame::EPILOGUE;
                    break;
                }
                const std::int64_t position = m_stream->tell();
                const int index = matchBoundary();
                // A delimiter of an enclosing multipart ends this one unclosed; rewinding leaves
                // the delimiter for the enclosing frame to match again.
                if (index > 0) {
                    m_stream->rewind(position);
                    m_boundaries.pop_back();
                    finish(stack, static_cast<unsigned int>(index - 1));
                    break;
                }
                if (index == 0) {
                    frame.closed = readDelimiterRest();
                    frame.stage = Frame::NEXT_PART;
                    break;
                }
                readLine(&entity.m_preamble);
            }
            break;
        case Frame::NEXT_PART: {
            if (frame.closed || atEnd()) {
                frame.stage = Frame::EPILOGUE;
                break;
            }
            entity.m_parts.push_back(base::UniquePtr<Entity>(new Entity(entity.m_backend)));
            entity.m_parts.back()->m_inDigest = frame.digest;
            frame.stage = Frame::AFTER_PART;
            const Frame child{entity.m_parts.back().get(), frame.depth - 1, 0, 0, Frame::HEADER, false, false};
            stack.push_back(child);
            break;
        }
        case Frame::AFTER_PART: {
            // Checks the part just finished, unless the flag allows a part without the field.
            if (!(m_flags & PARSER_ALLOW_MISSING_CONTENT_TYPE) &&
                !entity.m_parts.back()->header().has("Content-Type"))
                throw io::ParseFailed("Missing Content-Type header", __FILE__, __LINE__);
            // A child that ended on an outer delimiter has told how many more levels must end;
            // this multipart is one of them.
            if (m_result > 0) {
                m_boundaries.pop_back();
                finish(stack, m_result - 1);
                break;
            }
            const std::int64_t position = m_stream->tell();
            const int index = matchBoundary();
            if (index > 0) {
                m_stream->rewind(position);
                m_boundaries.pop_back();
                finish(stack, static_cast<unsigned int>(index - 1));
                break;
            }
            // With no delimiter, closed stays unset, and NEXT_PART moves to the epilogue at the
            // end of the data.
            if (index == 0)
                frame.closed = readDelimiterRest();
            frame.stage = Frame::NEXT_PART;
            break;
        }
        case Frame::EPILOGUE:
            // Popping first makes index 0 below mean the delimiter of the directly enclosing
            // multipart, which ends this postamble normally.
            m_boundaries.pop_back();
            for (;;) {
                if (atEnd()) {
                    // Reaching the end without a closing "--" delimiter is an error in strict
                    // mode.
                    if (!frame.closed && !(m_flags & PARSER_ALLOW_MISSING_BOUNDARY))
                        missingBoundary();
                    finish(stack, 0);
                    break;
                }
                const std::int64_t position = m_stream->tell();
                const int index = matchBoundary();
                if (index >= 0) {
                    m_stream->rewind(position);
                    finish(stack, index > 0 ? static_cast<unsigned int>(index - 1) : 0);
                    break;
                }
                readLine(&entity.m_postamble);
            }
            break;
        case Frame::AFTER_MESSAGE:
            if (!(m_flags & PARSER_ALLOW_MISSING_CONTENT_TYPE) &&
                !entity.m_parts.back()->header().has("Content-Type"))
                throw io::ParseFailed("Missing Content-Type header", __FILE__, __LINE__);
            // An embedded message adds no boundary, so it passes on one level fewer, as a
            // multipart frame does.
            finish(stack, m_result > 0 ? m_result - 1 : 0);
            break;
        }
    }
}

void EntityParser::finish(std::vector<Frame>& stack, unsigned int levels)
{
    const Frame& frame = stack.back();
    Entity& entity = *frame.entity;
    const std::int64_t end = m_stream->tell();
    entity.m_store = m_store;
    // The store came from the caller, so it is never written when a new body is stored.
    entity.m_ownsStore = false;
    entity.m_bodyStart = frame.bodyStart;
    entity.m_bodyEnd = end;
    // The parsed size includes the header. For a header from 0 to 40 and a body ending at 100, the
    // body range is [40, 100) and parsedSize is 100.
    entity.m_parsedSize = end - frame.start;
    entity.m_modified = false;
    m_result = levels;
    stack.pop_back();
}

void EntityParser::parseHeader(Entity& entity)
{
    io::InputStream& stream = *m_stream;
    Header& header = entity.m_header;
    for (;;) {
        const int c = stream.peek();
        if (c < 0 || c == '\r' || c == '\n')
            break;
        const std::int64_t start = stream.tell();
        std::string name;
        std::string value;
        try {
            rfc2822_header_name(name, m_flags).parse(stream);
            // Blanks before the colon, no more than a name may have.
            std::size_t blanks = 0;
            // Limiting the blanks bounds how far the stream has moved from start, so rewinding to
            // start after a failure stays within the rewind range.
            for (int b; (b = stream.peek()) == ' ' || b == '\t'; ++blanks) {
                if (blanks == MAX_HEADER_NAME_LENGTH)
                    throw io::MatchFailed(":", __FILE__, __LINE__);
                stream.get();
            }
            io::input_shims::literal(":").parse(stream);
            rfc2822_skip_ws.parse(stream);
            rfc2822_header_value(value).parse(stream);
            std::string continuation;
            // Continuation lines are joined to the value with CR LF, so folding is kept as it was
            // read.
            for (int next; (next = stream.peek()) == ' ' || next == '\t';) {
                rfc2822_header_value(continuation).parse(stream);
                value += "\r\n";
                value += continuation;
            }
        } catch (const io::ParseFailed&) {
            // In tolerant mode the bad field and everything after it become the body.
            if (!(m_flags & PARSER_SKIP_INVALID_HEADER))
                throw io::ParseFailed("Invalid mime header", __FILE__, __LINE__);
            stream.rewind(start);
            break;
        }
        header.appendParsed(std::move(name), std::move(value));
    }
    // Consumes the empty line that ends the header, whether it is CR LF, LF or a lone CR.
    if (stream.peek() == '\r')
        stream.get();
    if (stream.peek() == '\n')
        stream.get();
    header.setModified(false);
}

unsigned int EntityParser::parseBodySimple()
{
    if (m_boundaries.empty()) {
        // No delimiter can end this body: it runs to the end of the data.
        while (m_stream->read(m_chunk.data(), m_chunk.size()) != 0) {
        }
        return 0;
    }
    for (;;) {
        if (atEnd())
            return 0;
        const std::int64_t position = m_stream->tell();
        const int index = matchBoundary();
        if (index >= 0) {
            // The delimiter, with the line end before it, does not belong to the body, so the body
            // ends where matching began.
            m_stream->rewind(position);
            return index > 0 ? static_cast<unsigned int>(index - 1) : 0;
        }
        readLine(nullptr);
    }
}

// For "\r\n--abc--" with boundaries {"abc"}, it consumes "\r\n--abc" and returns 0;
// readDelimiterRest then reads "--". A leading "-" is also accepted, for a delimiter at the very
// start of a body.
int EntityParser::matchBoundary()
{
    if (m_boundaries.empty())
        return -1;
    io::InputStream& stream = *m_stream;
    int c = stream.peek();
    if (c != '\r' && c != '\n' && c != '-')
        return -1;
    const std::int64_t start = stream.tell();
    if (c == '\r') {
        stream.get();
        c = stream.peek();
    }
    if (c == '\n') {
        stream.get();
        c = stream.peek();
    }
    // The first "-" is consumed before the second is checked.
    if (c != '-' || (stream.get(), stream.peek()) != '-') {
        stream.rewind(start);
        return -1;
    }
    stream.get();
    const std::int64_t text = stream.tell();
    const std::size_t count = m_boundaries.size();
    // Each boundary is compared as a prefix, innermost first, so if two open boundaries both match
    // the innermost one wins.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& boundary = m_boundaries[count - 1 - i];
        std::size_t matched = 0;
        while (matched < boundary.size() &&
               stream.peek() == static_cast<unsigned char>(boundary[matched])) {
            stream.get();
            ++matched;
        }
        if (matched == boundary.size()) {
            // Strictly, only the innermost multipart's delimiter may come next, so only index 0 is
            // ever returned.
            if (i > 0 && !(m_flags & PARSER_ALLOW_MISSING_BOUNDARY))
                missingBoundary();
            return static_cast<int>(i);
        }
        stream.rewind(text);
    }
    stream.rewind(start);
    return -1;
}

bool EntityParser::readDelimiterRest()
{
    io::InputStream& stream = *m_stream;
    char rest[3];
    std::size_t length = 0;
    for (int c; (c = stream.peek()) >= 0 && c != '\r' && c != '\n';) {
        stream.get();
        // Only the first three characters are kept, enough to tell whether the rest is exactly
        // "--".
        if (length < sizeof rest)
            rest[length] = static_cast<char>(c);
        ++length;
    }
    if (stream.peek() == '\r')
        stream.get();
    if (stream.peek() == '\n')
        stream.get();
    // Any other text after the boundary, including trailing blanks, marks an ordinary delimiter
    // and not the closing one.
    return length == 2 && rest[0] == '-' && rest[1] == '-';
}

void EntityParser::readLine(std::string* target)
{
    io::InputStream& stream = *m_stream;
    int c = stream.peek();
    if (c == '\r') {
        stream.get();
        if (target)
            target->push_back('\r');
        c = stream.peek();
    }
    if (c == '\n') {
        stream.get();
        if (target)
            target->push_back('\n');
    }
    // In chunks, small first as most lines are short, growing for long ones:
    // what follows the line end is given back to the stream, which keeps at
    // least a chunk for going back.
    for (std::size_t size = FIRST_CHUNK;; size = std::min(2 * size, m_chunk.size())) {
        const std::size_t n = stream.read(m_chunk.data(), size);
        if (n == 0)
            return;
        const char* begin = m_chunk.data();
        const char* end = begin + n;
        const char* stop = begin;
        while (stop != end && *stop != '\r' && *stop != '\n')
            ++stop;
        if (target)
            target->append(begin, stop);
        if (stop != end) {
            // What was read past the stop goes back to the stream; that is less than a chunk, so
            // it is within the rewind range.
            stream.rewind(stream.tell() - (end - stop));
            return;
        }
    }
}

} // namespace mime
} // namespace tamrix
