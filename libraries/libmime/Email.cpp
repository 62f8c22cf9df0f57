/*
 * Implements the message level of an entity. The constructors stamp the base fields. parse either
 * copies a device into a freshly allocated store of the backend or reads a file store in place.
 * The getters return the first value of a field, or the empty string when the field is missing,
 * and the setters replace the field. attach rebuilds the mail as a multipart/related container
 * around its former content. Message-Ids and boundaries come from the process-wide random source.
 */
#include "libmime/Email.h"

#include "libbase/Convert.h"
#include "libbase/DateTime.h"
#include "libbase/StdRandom.h"
#include "libbase/StringTools.h"
#include "libbase/Timezone.h"
#include "libdebug/Assert.h"
#include "libio/Copy.h"
#include "libmime/FileStore.h"
#include "libmime/HeaderNotFound.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace mime {

namespace {

const std::size_t COPY_BUFFER_SIZE = 65536;

const std::string FROM = "From";
const std::string TO = "To";
const std::string SUBJECT = "Subject";
const std::string SENDER = "Sender";
const std::string MESSAGE_ID = "Message-Id";
const std::string DATE = "Date";
const std::string CONTENT_TYPE = "Content-Type";
const std::string CONTENT_TRANSFER_ENCODING = "Content-Transfer-Encoding";

bool contains(const std::string& text, const std::string& part)
{
    return base::findNoCase(text, part) != text.end();
}

} // namespace

const std::string Email::MAILER = "tamrix mime tools";

Email::Email()
{
    addBaseHeader();
}

Email::Email(base::SharedPtr<Backend> backend) : Entity(backend)
{
    addBaseHeader();
}

Email::~Email() = default;

void Email::addBaseHeader()
{
    header().append("MIME-Version", "1.0");
    header().append("Message-Id", generateMessageId());
    header().append("X-Mailer", MAILER);
}

void Email::parse(io::Device& source, const ParserFlagSet& flags, unsigned int depth)
{
    TAMRIX_ASSERT(!backend().empty());
    // The source device may not be seekable, so its bytes are first copied into a store of the
    // backend. The inner scope flushes and releases the write device before Entity::parse reads
    // the store.
    base::SharedPtr<Store> store = backend()->allocate();
    {
        base::SharedPtr<io::Device> target = store->write();
        std::vector<unsigned char> buffer(COPY_BUFFER_SIZE);
        io::copy(source, *target, buffer.data(), buffer.size());
        target->flush();
    }
    Entity::parse(store, flags, depth);
}

void Email::parse(const io::Path& path, const ParserFlagSet& flags, unsigned int depth)
{
    Entity::parse(base::SharedPtr<Store>(new FileStore(path)), flags, depth);
}

base::SharedPtr<io::SeekableDevice> Email::rawDevice() const
{
    validateStore();
    return store()->read();
}

const std::string& Email::field(const std::string& name) const
{
    // A HeaderNotFound from first() becomes a reference to base::EMPTY_STRING, so every getter
    // reads a missing field as "".
    try {
        return header().first(name);
    } catch (const HeaderNotFound&) {
        return base::EMPTY_STRING;
    }
}

const std::string& Email::from() const
{
    return field(FROM);
}

const std::string& Email::to() const
{
    return field(TO);
}

const std::string& Email::subject() const
{
    return field(SUBJECT);
}

const std::string& Email::sender() const
{
    return field(SENDER);
}

const std::string& Email::messageId() const
{
    return field(MESSAGE_ID);
}

const std::string& Email::date() const
{
    return field(DATE);
}

void Email::setFrom(const std::string& value)
{
    header().replace(FROM, value);
}

void Email::setTo(const std::string& value)
{
    header().replace(TO, value);
}

void Email::setSubject(const std::string& value)
{
    header().replace(SUBJECT, value);
}

void Email::setSender(const std::string& value)
{
    header().replace(SENDER, value);
}

void Email::setMessageId(const std::string& value)
{
    header().replace(MESSAGE_ID, value);
}

void Email::setDate(const base::Timestamp& time)
{
    // The time is rendered in UTC, so %z always prints +0000.
    header().replace(DATE, time.toDateTime(base::Timezone(base::Timezone::UTC))
                               .format("%a, %d %b %Y %H:%M:%S %z"));
}

std::string Email::generateMessageId()
{
    base::StdRandom& random = base::StdRandom::instance();
    const std::uint64_t low = random.get();
    const std::uint64_t high = random.get();
    // Two draws are combined with high shifted 32 bits up, e.g. high 0x1 and low 0x2 give
    // 0x100000002, printed zero-padded to 16 hex digits as 0000000100000002.
    const std::uint64_t number = (high << 32) | low;
    return "<" + base::uppercase(base::itostr<std::uint64_t>(number, 16, 16)) + "@localhost>";
}

std::string Email::generateBoundary(unsigned int level)
{
    const std::uint32_t number = base::StdRandom::instance().get();
    // The level lets boundaries of different nesting levels differ in form; attach always passes
    // 0.
    return "tamrix-mime-boundary-" + std::to_string(level) + "-" +
           base::itostr<std::uint32_t>(number, 16, 8);
}

bool Email::fixHeader(const std::string& sender, const std::string& id, const std::string& domain)
{
    Header& h = header();
    // Without From, the envelope sender becomes From, and a Sender that already contains it
    // (case-insensitively) is dropped.
    if (!h.has(FROM)) {
        h.replace(FROM, sender);
        if (h.has(SENDER) && contains(h.first(SENDER), sender))
            h.remove(SENDER);
    } else {
        const std::string from = h.first(FROM);
        std::vector<std::string> pieces;
        // With From present, Sender is dropped only when From splits into exactly one non-empty
        // address containing the envelope sender; otherwise Sender is set to it. E.g. "a@x, b@y"
        // gives two pieces, so Sender is set.
        base::splitString(from, pieces, ",", base::TRIM_FIELDS | base::SKIP_EMPTY);
        if (pieces.size() == 1 && contains(from, sender))
            h.remove(SENDER);
        else
            h.replace(SENDER, sender);
    }
    if (!h.has(MESSAGE_ID))
        h.replace(MESSAGE_ID, "<" + id + "@" + domain + ">");
    if (!h.has(DATE))
        setDate(base::Timestamp::now());
    // A missing Subject is added as a single space, so the field exists with a non-empty value.
    if (!h.has(SUBJECT))
        h.replace(SUBJECT, " ");
    return true;
}

void Email::attach(const Entity& part)
{
    const std::string type = contentType();
    // A mail that is already multipart/related just gains the part; no new level is wrapped around
    // it.
    if (type == "multipart/related") {
        append(part);
        return;
    }
    // The former Content-Type is carried over whole: its boundary and charset
    // are what make the former content readable.
    std::string formerType = type;
    // The stored field is preferred over contentType(), which is lowercased and drops the
    // parameters.
    if (header().has(CONTENT_TYPE))
        formerType = header().first(CONTENT_TYPE, STYLE_STRIPPED);
    const std::string formerEncoding = transferEncoding();
    const std::string boundary = generateBoundary(0);

    Entity content;
    // The first swap moves all content (store, parts, preamble, header) into the fresh entity. The
    // header swap then gives the mail its fields back and leaves the fresh entity with its own
    // default header, to which only the two content fields are added.
    swap(content);
    header().swap(content.header());
    content.header().appendParsed(std::string(CONTENT_TYPE), std::string(formerType));
    content.header().appendParsed(std::string(CONTENT_TRANSFER_ENCODING), std::string(formerEncoding));

    header().replace("Mime-Version", "1.0");
    header().replace(CONTENT_TYPE, "multipart/related;\r\n\tboundary=\"" + boundary + "\"");
    // The container carries no transfer encoding; the former one now lives on the first part.
    header().remove(CONTENT_TRANSFER_ENCODING);
    append(content);
    append(part);
}

} // namespace mime
} // namespace tamrix
