/*
 * Runs one regular expression over a chosen part of the mail. findEntity maps the selector to a
 * result node, extractContent fills a buffer, convertLinefeeds turns it into CR LF text bounded by
 * maxSize, and match runs the expression. compute, tryIt and trace share this path and differ only
 * in what they report. Subclasses change only extractContent and meaning.
 */
#include "libqrl/EntityRegexMatch.h"

#include "libcodec/BoundedDevice.h"
#include "libconverter/DeviceBuffer.h"
#include "libconverter/IsDisplayEntity.h"
#include "libconverter/ResultQueries.h"
#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libio/VectorDevice.h"
#include "libmime/Entity.h"

namespace tamrix {
namespace qrl {

EntityRegexMatch::EntityRegexMatch(const base::Regex& regex, std::int32_t entity, std::uint64_t maxSize)
    : m_regex(regex), m_entity(entity), m_maxSize(maxSize)
{
}

EntityRegexMatch::~EntityRegexMatch() = default;

const converter::ResultNode* EntityRegexMatch::findEntity(const converter::ResultTree& tree) const
{
    // A negative selector takes the root, whose whole entity is later dumped as raw text.
    if (m_entity < 0)
        return &tree.root();
    if (m_entity == 0) {
        // The walk ends at the visitor's first answer other than "go on",
        // a message/ part included; only the parts scored up to there count.
        converter::IsDisplayEntity display(converter::CONVERTER_MIME);
        sdkbase::for_each(tree.root(), [&display](const converter::ResultNode& node) {
            return display(node) != sdkbase::VISIT_CONTINUE ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
        });
        // When the walk scored nothing, there is no displayed part and the condition is false.
        return display.score() > 0 ? &display.node() : nullptr;
    }
    // A positive n counts the MIME results that have no subparts, in walk order. With n = 2, the
    // second such leaf stops the walk; with fewer leaves than n, the result is null.
    std::int32_t leaves = 0;
    return sdkbase::for_each(tree.root(), [&leaves, this](const converter::ResultNode& node) {
        const converter::ConverterResult& result = *node.value();
        if (result.converterType() != converter::CONVERTER_MIME || result.entity().numParts() != 0)
            return sdkbase::VISIT_CONTINUE;
        return ++leaves == m_entity ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
    });
}

void EntityRegexMatch::extractContent(converter::DeviceBuffer& buffer, const converter::ResultNode& node) const
{
    TAMRIX_ASSERT(node.value() != 0);
    // Selectors 0 and up copy the node's converted content. Only the negative selector dumps the
    // raw entity.
    if (m_entity >= 0) {
        converter::copyToBuffer(buffer, *node.value());
        return;
    }
    std::vector<unsigned char> bytes;
    io::VectorDevice sink(bytes, io::OpenMode(io::OPEN_WRITE));
    // The window admits m_maxSize bytes from offset 0. A write past it throws io::IoException,
    // which the catch below turns into truncation, and the bytes already written are kept.
    io::BoundedDevice window(sink, 0, static_cast<std::size_t>(m_maxSize));
    try {
        io::OutputStream stream(window);
        node.value()->entity().dump(stream);
        stream.flush();
    } catch (const io::IoException&) {
        // A full window only cuts the raw text.
    }
    buffer.swapBuffer(bytes);
}

void EntityRegexMatch::convertLinefeeds(std::vector<char>& out, const converter::DeviceBuffer& in) const
{
    out.clear();
    out.reserve(in.size());
    const unsigned char* bytes = in.data();
    for (std::uint64_t i = 0; i < in.size(); ++i) {
        // The limit is checked before each input byte. For example, with maxSize 4 and the input
        // "ab\nc", the output becomes "ab\r\n" and the c is dropped.
        if (out.size() >= m_maxSize)
            break;
        const char c = static_cast<char>(bytes[i]);
        // The test looks at the output's last byte, so a CR LF already present is copied without a
        // second CR.
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out.push_back('\r');
        out.push_back(c);
    }
}

bool EntityRegexMatch::match(const converter::ResultNode& node, base::Regex::Matches* matches) const
{
    converter::DeviceBuffer buffer(m_maxSize);
    extractContent(buffer, node);
    std::vector<char> text;
    convertLinefeeds(text, buffer);
    // An empty part yields false without the expression ever running.
    if (text.empty())
        return false;
    return m_regex.match(text.data(), text.size(), 0, matches);
}

bool EntityRegexMatch::compute(const converter::ResultTree& tree) const
{
    const converter::ResultNode* node = findEntity(tree);
    return node != nullptr && match(*node, nullptr);
}

bool EntityRegexMatch::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const converter::ResultNode* node = findEntity(tree);
    if (node == nullptr) {
        // The selector number is printed so a missing part can be told apart from a failed match.
        stream << meaning() << " -> found no entity " << static_cast<int>(m_entity) << "\n";
        return false;
    }
    const bool verdict = match(*node, nullptr);
    stream << meaning() << " -> " << verdict << "\n";
    return verdict;
}

bool EntityRegexMatch::trace(const converter::ResultTree& tree, ConditionTrace& record) const
{
    const converter::ResultNode* node = findEntity(tree);
    base::Regex::Matches matches;
    if (node == nullptr || !match(*node, &matches))
        return false;
    // The first element of matches supplies the reported range.
    record.begin = static_cast<std::int32_t>(matches.front().begin());
    record.end = static_cast<std::int32_t>(matches.front().end());
    return true;
}

std::string EntityRegexMatch::meaning() const
{
    return "entity " + std::to_string(m_entity) + " regex '" + m_regex.pattern() + "'";
}

} // namespace qrl
} // namespace tamrix
