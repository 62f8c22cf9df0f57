/*
 * Implements Log. The constructors share a sink and copy the catalogues once into shared read-only
 * storage. log() filters a message by the sink's range and its section's range, expands the
 * template with escaped values, and passes any non-empty text to the sink; the remaining members
 * are accessors and a member-wise swap.
 */
#include "liblog/Log.h"

#include "libbase/Format.h"
#include "libdebug/Exception.h"
#include "liblog/Sink.h"
#include "liblog/SinkSet.h"

namespace tamrix {
namespace log {

namespace {

// Keeps every substituted value on one line and free of control bytes.
struct Escape {
    // Escapes tab, newline, carriage return, quote and backslash by name. Any other byte outside
    // 0x20 to 0x7e becomes \x followed by two lower-case hex digits, so 0x1b becomes \x1b, and
    // each byte of a UTF-8 character is escaped too.
    std::string operator()(const std::string& value) const
    {
        static const char HEX[] = "0123456789abcdef";
        std::string out;
        out.reserve(value.size());
        for (const char c : value) {
            const unsigned char byte = static_cast<unsigned char>(c);
            switch (byte) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (byte >= 0x20 && byte <= 0x7e) {
                    out += c;
                } else {
                    out += "\\x";
                    out += HEX[byte >> 4];
                    out += HEX[byte & 15];
                }
            }
        }
        return out;
    }
};

} // namespace

Log::Log() = default;

Log::Log(const base::SharedPtr<Sink>& sink, const MessageCatalogue& messages,
         const SectionCatalogue& sections)
    : m_sink(sink),
      m_messages(base::make_shared<MessageCatalogue>(messages)),
      m_sections(base::make_shared<SectionCatalogue>(sections))
{
}

Log::Log(Sink& sink, const MessageCatalogue& messages, const SectionCatalogue& sections)
    : Log(base::fake_shared(sink), messages, sections)
{
}

Log::Log(const LogConfig& config)
    : Log(base::SharedPtr<Sink>(base::make_shared<SinkSet>(config.config)), config.messages,
          config.sections)
{
}

Log::~Log() = default;

Log::Log(const Log& other) = default;

Log& Log::operator=(const Log& other)
{
    // Copy and swap: if copying throws, *this is left unchanged, and self-assignment also works.
    Log copy(other);
    swap(copy);
    return *this;
}

void Log::log(const MessageName& message, const base::Bindings& bindings) const
{
    if (m_sink.empty())
        return;
    const MessageInfo& info = message.info;
    // Checks the sink's range first, outside the try, so a message that no sink wants costs no
    // catalogue lookup.
    if (!m_sink->range().contains(info.level))
        return;
    try {
        // The lookups, the expansion and the sink call all sit inside the try, so any exception
        // drops the line.
        if (!m_sections->get(info.section).contains(info.level))
            return;
        base::basic_format<Escape> format(m_messages->get(message));
        // Clones the Log's bindings, so that merging in the call's bindings never changes the
        // Log's own.
        format.bindings() = m_bindings.clone();
        format.bindings().merge(bindings);
        const std::string text = format.expand();
        // A template that expands to nothing suppresses the message.
        if (text.empty())
            return;
        m_sink->log(info.level, text);
    } catch (...) {
        // A lost line must not disturb the caller.
    }
}

const Log& Log::operator<<(const MessageName& message) const
{
    log(message, base::Bindings());
    return *this;
}

const Log& Log::operator<<(const MessageProxy& proxy) const
{
    log(proxy.message(), proxy.bindings());
    return *this;
}

Sink& Log::sink()
{
    if (m_sink.empty())
        throw debug::Exception("no log sink", __FILE__, __LINE__);
    return *m_sink;
}

const Sink& Log::sink() const
{
    if (m_sink.empty())
        throw debug::Exception("no log sink", __FILE__, __LINE__);
    return *m_sink;
}

void Log::swap(Log& other)
{
    // Swaps every member, so operator= replaces the catalogues and the bindings along with the
    // sink.
    m_sink.swap(other.m_sink);
    m_messages.swap(other.m_messages);
    m_sections.swap(other.m_sections);
    m_bindings.swap(other.m_bindings);
}

} // namespace log
} // namespace tamrix
