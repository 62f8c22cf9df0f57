#include "libhtml/StreamParser.h"

#include "libbase/UniquePtr.h"
#include "libhtml/Ascii.h"
#include "libhtml/MemoryStream.h"
#include "libhtml/ParseFailure.h"
#include "libhtml/ScanIndex.h"

#include <cstring>

namespace tamrix {
namespace html {

namespace {

const std::string LESS_THAN = "<";

bool startsWith(const MemoryStream& stream, const char* text)
{
    const std::size_t length = std::strlen(text);
    return stream.size() - stream.tell() >= length &&
           std::memcmp(stream.data() + stream.tell(), text, length) == 0;
}

// Which element's content is read verbatim, if any.
int specialOf(const std::string& name)
{
    if (ascii::equalNoCase(name.data(), name.size(), "script", 6))
        return ScanIndex::SPECIAL_SCRIPT;
    if (ascii::equalNoCase(name.data(), name.size(), "style", 5))
        return ScanIndex::SPECIAL_STYLE;
    return -1;
}

// Clears the parser's index pointer however parse() ends.
class IndexScope {
public:
    IndexScope(ScanIndex*& slot, ScanIndex* index) : m_slot(slot), m_previous(slot)
    {
        m_slot = index;
    }
    ~IndexScope() { m_slot = m_previous; }
    IndexScope(const IndexScope&) = delete;
    IndexScope& operator=(const IndexScope&) = delete;

private:
    ScanIndex*& m_slot;
    ScanIndex* m_previous;
};

} // namespace

StreamParser::StreamParser() : m_index(nullptr) {}

StreamParser::~StreamParser() = default;

void StreamParser::parse(const std::string& text)
{
    parse(text.data(), text.size());
}

void StreamParser::parse(const char* data, std::size_t size)
{
    MemoryStream stream(data, size);
    const base::UniquePtr<ScanIndex> index(new ScanIndex(data, size));
    const IndexScope scope(m_index, index.get());
    while (!stream.atEnd()) {
        const std::uint64_t start = stream.tell();
        bool parsed;
        try {
            parsed = step(stream);
        } catch (const ParseFailure&) {
            parsed = false;
        }
        if (!parsed) {
            // The "<" that began the construct becomes text of its own.
            stream.rewind(start + 1);
            onCdata(LESS_THAN);
        }
    }
}

bool StreamParser::step(MemoryStream& stream)
{
    if (stream.peek() != '<')
        return parseText(stream);
    if (startsWith(stream, "<![CDATA["))
        return parseCdata(stream);
    if (startsWith(stream, "<!--"))
        return parseComment(stream);
    if (startsWith(stream, "<?"))
        return parseXmlDeclaration(stream);
    if (startsWith(stream, "<!"))
        return parseDeclaration(stream);
    if (startsWith(stream, "</"))
        return parseClose(stream);
    return parseOpen(stream);
}

bool StreamParser::readName(MemoryStream& stream, std::string& name)
{
    const std::uint64_t start = stream.tell();
    const std::uint64_t end = m_index->runEnd(ScanIndex::RUN_ALNUM, start);
    if (end == start)
        return false;
    name.assign(stream.data() + start, end - start);
    stream.rewind(end);
    return true;
}

bool StreamParser::parseText(MemoryStream& stream)
{
    const std::uint64_t start = stream.tell();
    const void* next = std::memchr(stream.data() + start, '<', stream.size() - start);
    const std::uint64_t end =
        next ? static_cast<std::uint64_t>(static_cast<const char*>(next) - stream.data())
             : stream.size();
    stream.rewind(end);
    onText(std::string(stream.data() + start, end - start));
    return true;
}

bool StreamParser::parseCdata(MemoryStream& stream)
{
    const std::uint64_t start = stream.tell() + 9;
    const std::uint64_t end = m_index->findPattern(ScanIndex::CDATA_END, start);
    if (end == ScanIndex::NONE)
        return false;
    stream.rewind(end + 3);
    onCdata(std::string(stream.data() + start, end - start));
    return true;
}

bool StreamParser::parseComment(MemoryStream& stream)
{
    const std::uint64_t start = stream.tell() + 4;
    std::uint64_t end = m_index->findPattern(ScanIndex::COMMENT_END, start);
    std::uint64_t resume = end + 3;
    if (end == ScanIndex::NONE) {
        // Never closed: the comment ends at its first ">", if any.
        end = m_index->findByte('>', start);
        if (end == ScanIndex::NONE)
            return false;
        resume = end + 1;
    }
    stream.rewind(resume);
    onComment(std::string(stream.data() + start, end - start));
    return true;
}

bool StreamParser::parseXmlDeclaration(MemoryStream& stream)
{
    stream.rewind(stream.tell() + 2);
    std::string name;
    if (!readName(stream, name))
        return false;
    stream.rewind(m_index->runEnd(ScanIndex::RUN_SPACE, stream.tell()));
    Attributes attributes;
    if (!parseAttributes(stream, '?', attributes))
        return false;
    stream.skip();
    onXmlDeclaration(name, attributes);
    return true;
}

bool StreamParser::parseDeclaration(MemoryStream& stream)
{
    stream.rewind(stream.tell() + 2);
    std::string name;
    if (!readName(stream, name))
        return false;
    const std::uint64_t start = m_index->runEnd(ScanIndex::RUN_SPACE, stream.tell());
    const std::uint64_t end = m_index->findByte('>', start);
    // Nothing before the ">", or no ">" at all.
    if (end == start || end == ScanIndex::NONE)
        return false;
    stream.rewind(end + 1);
    onDeclaration(name, std::string(stream.data() + start, end - start));
    return true;
}

bool StreamParser::parseClose(MemoryStream& stream)
{
    stream.rewind(stream.tell() + 2);
    std::string name;
    if (!readName(stream, name))
        return false;
    const std::uint64_t end = m_index->findByte('>', stream.tell());
    if (end == ScanIndex::NONE)
        return false;
    stream.rewind(end + 1);
    onClose(name);
    return true;
}

bool StreamParser::parseOpen(MemoryStream& stream)
{
    stream.rewind(stream.tell() + 1);
    std::string name;
    if (!readName(stream, name))
        return false;
    const std::uint64_t top = m_index->runEnd(ScanIndex::RUN_SPACE, stream.tell());
    const ScanIndex::Walk walk = m_index->probe(top, '/');
    if (!walk.closes) {
        m_index->markFailed(top, walk);
        return false;
    }
    const int special = specialOf(name);
    // A script or style whose content fails is read again from its "<": its
    // attribute list is kept for the tags found inside it.
    const bool again =
        special >= 0 &&
        m_index->specialEnd(static_cast<ScanIndex::Special>(special), walk.close + 1).fails;
    Attributes attributes;
    m_index->collect(top, '/', walk, again, attributes);
    stream.rewind(walk.close + 1);
    onOpen(name, attributes);
    if (special >= 0)
        return parseSpecialTag(stream, name);
    return true;
}

bool StreamParser::parseSpecialTag(MemoryStream& stream, const std::string& name)
{
    const int special = specialOf(name);
    if (special < 0)
        return true;
    const std::uint64_t start = stream.tell();
    const ScanIndex::SpecialEnd end =
        m_index->specialEnd(static_cast<ScanIndex::Special>(special), start);
    if (end.fails)
        return false;
    const std::uint64_t stop = end.at == ScanIndex::NONE ? stream.size() : end.at;
    stream.rewind(stop);
    if (stop > start)
        onCdata(std::string(stream.data() + start, stop - start));
    return true;
}

bool StreamParser::parseAttributes(MemoryStream& stream, char marker, Attributes& attributes)
{
    const std::uint64_t top = stream.tell();
    const ScanIndex::Walk walk = m_index->probe(top, marker);
    if (!walk.closes) {
        m_index->markFailed(top, walk);
        return false;
    }
    m_index->collect(top, marker, walk, false, attributes);
    stream.rewind(walk.close);
    return true;
}

} // namespace html
} // namespace tamrix
