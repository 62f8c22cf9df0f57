/*
 * Implements a MIME entity tree whose bodies live as byte ranges of shared stores. A parsed or
 * synced entity reads its body from [m_bodyStart, m_bodyEnd) of its store. Editing parts, the
 * preamble or the postamble marks the entity modified and drops the store. validateStore then
 * lazily re-serialises the tree through syncStore and syncInto, which write each header and then
 * either the stored raw body or the parts between boundaries, repointing every written entity at
 * its new range. read and write wrap raw devices in codecs chosen by Content-Transfer-Encoding.
 * isAscii and convertToAscii walk the tree for bytes of 128 or above.
 */
#include "libmime/Entity.h"

#include "libbase/StringTools.h"
#include "libcodec/Base64Decoder.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/CodecDevice.h"
#include "libcodec/CopyCodec.h"
#include "libcodec/QuotedPrintableDecoder.h"
#include "libcodec/QuotedPrintableEncoder.h"
#include "libdebug/Assert.h"
#include "libio/Copy.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libmime/EntityParser.h"
#include "libmime/HeaderNotFound.h"
#include "libmime/HeaderText.h"
#include "libmime/MemoryBackend.h"
#include "libmime/MemoryStore.h"
#include "libmime/MimeShims.h"
#include "libmime/TextInput.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace mime {

namespace {

// Bodies are copied through buffers of at most this size.
const std::size_t COPY_BUFFER_SIZE = 65536;
// The output buffer of a stream that writes a re-serialised tree.
const std::size_t SYNC_BUFFER_SIZE = 65536;
// The buffer through which the 7-bit conversion copies a body.
const std::size_t CONVERT_BUFFER_SIZE = 1024;

const std::string CONTENT_TYPE = "Content-Type";
const std::string CONTENT_TRANSFER_ENCODING = "Content-Transfer-Encoding";
const std::string CONTENT_DISPOSITION = "Content-Disposition";

// RFC 2045 token characters: printable US-ASCII but the tspecials.
bool isMediaTokenChar(char c)
{
    // E.g. 'x-foo' passes, while a space, a control byte, DEL or ';' fails.
    return c > ' ' && c < 127 && std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

bool isMediaType(const std::string& type)
{
    const std::string::size_type slash = type.find('/');
    // This rejects a missing slash, an empty type ('/plain') or an empty subtype ('text/'). A
    // second slash fails in the loop, since '/' is a tspecial.
    if (slash == 0 || slash == std::string::npos || slash + 1 == type.size())
        return false;
    for (std::string::size_type i = 0; i < type.size(); ++i) {
        if (i != slash && !isMediaTokenChar(type[i]))
            return false;
    }
    return true;
}

bool isMultipart(const std::string& contentType)
{
    // Only the first 10 characters are compared, and a shorter string never matches. contentType()
    // lowercases its result, so 'Multipart/Mixed' matches.
    return contentType.compare(0, 10, "multipart/") == 0;
}

struct CodecPair {
    base::SharedPtr<codec::Codec> decoder;
    base::SharedPtr<codec::Codec> encoder;
};

// Any encoding other than base64 and quoted-printable, including 7bit, 8bit and unknown values,
// gets a CopyCodec in both directions.
CodecPair codecPair(const std::string& encoding, EncodingMode mode)
{
    CodecPair pair;
    if (encoding == "base64") {
        // A tolerant Base64 read skips whitespace and invalid characters, while a strict read uses
        // no flags.
        pair.decoder = base::SharedPtr<codec::Codec>(new codec::Base64Decoder(
            mode == ENCODING_TOLERANT ? codec::IGNORE_WHITESPACE | codec::IGNORE_INVALID
                                      : codec::Base64FlagSet()));
        pair.encoder = base::SharedPtr<codec::Codec>(new codec::Base64Encoder());
    } else if (encoding == "quoted-printable") {
        pair.decoder = base::SharedPtr<codec::Codec>(new codec::QuotedPrintableDecoder(
            mode == ENCODING_TOLERANT ? codec::LENIENT : codec::STRICT));
        pair.encoder = base::SharedPtr<codec::Codec>(new codec::QuotedPrintableEncoder());
    } else {
        pair.decoder = base::SharedPtr<codec::Codec>(new codec::CopyCodec());
        pair.encoder = base::SharedPtr<codec::Codec>(new codec::CopyCodec());
    }
    return pair;
}

std::string quotedPrintable(const std::string& text)
{
    codec::QuotedPrintableEncoder encoder;
    // Encodes a whole string at once with a fresh encoder; convertToAscii uses it for an 8-bit
    // preamble or postamble.
    return codec::convert(encoder, text, 128);
}

} // namespace

// A default entity allocates the stores for new bodies from a MemoryBackend.
Entity::Entity() : Entity(base::SharedPtr<Backend>(new MemoryBackend()))
{
}

Entity::Entity(base::SharedPtr<Backend> backend)
    : m_backend(backend),
      m_bodyStart(0),
      m_bodyEnd(0),
      m_ownsStore(false),
      m_modified(false),
      m_parsedSize(0),
      m_inDigest(false)
{
}

// The copy shares the store with the original and deep-copies the parts. Sharing raises the
// store's use count, so neither entity may then overwrite it in place (canReuseStore). m_modified
// starts false here.
Entity::Entity(const Entity& other)
    : m_backend(other.m_backend),
      m_store(other.m_store),
      m_bodyStart(other.m_bodyStart),
      m_bodyEnd(other.m_bodyEnd),
      m_ownsStore(other.m_ownsStore),
      m_preamble(other.m_preamble),
      m_postamble(other.m_postamble),
      m_header(other.m_header),
      m_modified(false),
      m_parsedSize(other.m_parsedSize),
      m_inDigest(other.m_inDigest)
{
    m_parts.reserve(other.m_parts.size());
    for (const base::UniquePtr<Entity>& part : other.m_parts)
        m_parts.push_back(base::UniquePtr<Entity>(new Entity(*part)));
}

Entity& Entity::operator=(const Entity& other)
{
    if (this == &other)
        return *this;
    // Copy-and-swap: if the copy throws, this entity is unchanged, and swap leaves the result
    // marked modified.
    Entity copy(other);
    swap(copy);
    return *this;
}

Entity::~Entity() = default;

void Entity::swap(Entity& other)
{
    m_backend.swap(other.m_backend);
    m_store.swap(other.m_store);
    std::swap(m_bodyStart, other.m_bodyStart);
    std::swap(m_bodyEnd, other.m_bodyEnd);
    std::swap(m_ownsStore, other.m_ownsStore);
    std::swap(m_parsedSize, other.m_parsedSize);
    std::swap(m_inDigest, other.m_inDigest);
    m_preamble.swap(other.m_preamble);
    m_postamble.swap(other.m_postamble);
    m_header.swap(other.m_header);
    m_parts.swap(other.m_parts);
    // Both sides count as modified afterwards, since each now holds different content.
    m_modified = true;
    other.m_modified = true;
}

Entity& Entity::part(unsigned int index)
{
    if (index >= m_parts.size())
        TAMRIX_FAIL("No such entity");
    return *m_parts[index];
}

const Entity& Entity::part(unsigned int index) const
{
    if (index >= m_parts.size())
        TAMRIX_FAIL("No such entity");
    return *m_parts[index];
}

std::int64_t Entity::parsedBodySize() const
{
    // m_parsedSize 0 yields 0. Otherwise the header's length is subtracted, e.g. with m_parsedSize
    // 500 and m_bodyStart 120, the result is 380.
    return m_parsedSize == 0 ? 0 : m_parsedSize - m_bodyStart;
}

bool Entity::isModified() const
{
    return m_modified || m_header.isModified() || isPartModified();
}

bool Entity::isPartModified() const
{
    for (const base::UniquePtr<Entity>& part : m_parts)
        if (part->isModified())
            return true;
    return false;
}

bool Entity::isStoreValid() const
{
    // The body range starts after the header, and syncInto writes the header anew each time. So a
    // modified part, not a modified header of this entity, is what makes the stored body stale.
    return !m_store.empty() && !isPartModified();
}

void Entity::setStore(base::SharedPtr<Store> store, std::int64_t start, std::int64_t end)
{
    m_store = store;
    m_bodyStart = start;
    m_bodyEnd = end;
    // A store set from outside is not owned, so writeRaw and validateStore never overwrite it in
    // place.
    m_ownsStore = false;
}

void Entity::dropStore()
{
    m_store.reset();
    m_bodyStart = 0;
    m_bodyEnd = 0;
    m_ownsStore = false;
}

void Entity::setPreamble(const std::string& text)
{
    // The text is copied before anything changes, so text may refer to m_preamble itself. The
    // store is dropped because its bytes no longer match.
    std::string copy(text);
    dropStore();
    m_modified = true;
    m_preamble.swap(copy);
}

void Entity::setPostamble(const std::string& text)
{
    std::string copy(text);
    dropStore();
    m_modified = true;
    m_postamble.swap(copy);
}

Entity& Entity::adopt(std::vector<base::UniquePtr<Entity>>::iterator position, const Entity& entity)
{
    base::UniquePtr<Entity> copy(new Entity(entity));
    // Only the adopted entity takes this backend; its own parts keep theirs.
    copy->m_backend = m_backend;
    auto inserted = m_parts.insert(position, std::move(copy));
    dropStore();
    m_modified = true;
    return **inserted;
}

Entity& Entity::append(const Entity& entity)
{
    // Capacity is reserved before adopt copies the entity, so the insert cannot reallocate after
    // the copy exists.
    m_parts.reserve(m_parts.size() + 1);
    return adopt(m_parts.end(), entity);
}

Entity& Entity::prepend(const Entity& entity)
{
    m_parts.reserve(m_parts.size() + 1);
    return adopt(m_parts.begin(), entity);
}

Entity& Entity::insert(unsigned int index, const Entity& entity)
{
    m_parts.reserve(m_parts.size() + 1);
    // An index at or past the end appends instead of failing, unlike part() and erase().
    if (index >= m_parts.size())
        return adopt(m_parts.end(), entity);
    return adopt(m_parts.begin() + index, entity);
}

void Entity::erase(unsigned int index)
{
    if (index >= m_parts.size())
        TAMRIX_FAIL("No such entity");
    dropStore();
    m_modified = true;
    m_parts.erase(m_parts.begin() + index);
}

std::string Entity::explodeHeader(const std::string& name, std::map<std::string, std::string>* params) const
{
    // Throws HeaderNotFound when the field is absent; contentType() and parameter() check has()
    // first.
    const std::string value = m_header.first(name, STYLE_STRIPPED);
    if (params)
        params->clear();
    std::string main;
    TextInput input(value);
    io::InputStream& stream = input.stream();
    try {
        io::input_shims::skip_ws.parse(stream);
        mime_value(main).parse(stream);
        io::input_shims::skip_ws.parse(stream);
        // Each ';' introduces one key=value parameter. Keys are lowercased and a repeated key
        // keeps its last value, e.g. 'text/plain; Charset=a; charset=b' gives charset=b.
        while (stream.peek() == ';') {
            stream.get();
            io::input_shims::skip_ws.parse(stream);
            std::string key;
            std::string parameter;
            mime_kvp(key, parameter).parse(stream);
            io::input_shims::skip_ws.parse(stream);
            if (params)
                (*params)[base::lowercase(key)] = parameter;
        }
    } catch (const io::ParseFailed&) {
        // What was read so far is the result.
    }
    return main;
}

std::string Entity::contentType() const
{
    // Without Content-Type, an entity flagged m_inDigest defaults to message/rfc822 and every
    // other entity to text/plain.
    if (!m_header.has(CONTENT_TYPE))
        return m_inDigest ? "message/rfc822" : "text/plain";
    const std::string type = base::lowercase(explodeHeader(CONTENT_TYPE));
    // A value that is no type/subtype pair of tokens (empty, a type without
    // its subtype, a second slash) is read as plain text (RFC 2045 5.2), as
    // mail readers show it, and so it must be checked as that.
    if (!isMediaType(type))
        return "text/plain";
    return type;
}

std::string Entity::transferEncoding() const
{
    try {
        return base::lowercase(m_header.first(CONTENT_TRANSFER_ENCODING, STYLE_STRIPPED));
    } catch (const HeaderNotFound&) {
        // A missing field means 7bit. A present value is lowercased but not checked, and codecPair
        // treats an unknown one as a plain copy.
        return "7bit";
    }
}

bool Entity::parameter(const std::string& field, const std::string& name, std::string& value,
                       bool* extended) const
{
    // value starts cleared, and false is returned whenever the field or parameter is missing.
    value.clear();
    if (!m_header.has(field))
        return false;
    std::map<std::string, std::string> params;
    explodeHeader(field, &params);
    // The RFC 2231 form is what mail readers use, so it is what counts.
    const bool decoded = HeaderText::decodeExtendedParameter(params, name, value);
    if (extended)
        *extended = decoded;
    if (decoded)
        return true;
    // Keys were lowercased by explodeHeader, so this plain lookup finds name only when it is given
    // in lower case.
    auto found = params.find(name);
    if (found == params.end())
        return false;
    value = found->second;
    return true;
}

std::string Entity::boundary() const
{
    std::string boundary;
    parameter(CONTENT_TYPE, "boundary", boundary, nullptr);
    return boundary;
}

std::string Entity::charset() const
{
    std::string charset;
    parameter(CONTENT_TYPE, "charset", charset, nullptr);
    // Double and single quotes are trimmed from both ends, e.g. 'utf-8' becomes utf-8.
    base::trimInPlace(charset, "\"'");
    return charset;
}

std::string Entity::filename() const
{
    static const struct {
        const std::string& field;
        const char* parameter;
    } SOURCES[] = {{CONTENT_DISPOSITION, "filename"}, {CONTENT_TYPE, "name"}};
    // Content-Disposition filename takes precedence over Content-Type name. An RFC 2231 value is
    // already decoded, while a plain one may still hold encoded words.
    for (const auto& source : SOURCES) {
        std::string value;
        bool extended = false;
        if (parameter(source.field, source.parameter, value, &extended))
            return extended ? value : HeaderText::decodeEncodedWords(value);
    }
    return std::string();
}

bool Entity::canReuseStore() const
{
    // The store is reusable only when this entity allocated it and no other SharedPtr refers to
    // it; e.g. a copy of this entity raises the count to 2.
    return !m_store.empty() && m_ownsStore && m_store.useCount() <= 1;
}

base::SharedPtr<io::SeekableDevice> Entity::readRaw() const
{
    validateStore();
    // After validateStore, m_bodyEnd is a real offset, never -1.
    return m_store->read(static_cast<long>(m_bodyStart), static_cast<long>(m_bodyEnd - m_bodyStart));
}

base::SharedPtr<io::Device> Entity::read(EncodingMode mode) const
{
    const CodecPair pair = codecPair(transferEncoding(), mode);
    base::SharedPtr<io::Device> raw = readRaw();
    // Bytes read through the returned device come out decoded from the current transfer encoding.
    return base::SharedPtr<io::Device>(new io::CodecDevice(raw, pair.decoder, pair.encoder));
}

base::SharedPtr<io::Device> Entity::writeRaw()
{
    // Writing a body discards any parts, so the entity becomes a leaf.
    m_modified = true;
    m_parts.clear();
    if (!canReuseStore()) {
        TAMRIX_ASSERT(!m_backend.empty());
        base::SharedPtr<Store> store = m_backend->allocate();
        m_store = store;
        m_ownsStore = true;
    }
    m_bodyStart = 0;
    // -1 marks the end as unknown until validateStore takes the store's size once writing is done.
    m_bodyEnd = -1;
    return m_store->write();
}

base::SharedPtr<io::Device> Entity::write()
{
    // Bytes written are encoded for the Content-Transfer-Encoding in the header at this moment.
    const CodecPair pair = codecPair(transferEncoding(), ENCODING_STRICT);
    base::SharedPtr<io::Device> raw = writeRaw();
    return base::SharedPtr<io::Device>(new io::CodecDevice(raw, pair.decoder, pair.encoder));
}

void Entity::validateStore() const
{
    // A stale tree is re-serialised into its own store when it alone owns that store, otherwise
    // into a newly allocated one. Either way the tree ends up pointing at the target as owned.
    if (!isStoreValid()) {
        base::SharedPtr<Store> target;
        if (canReuseStore()) {
            target = m_store;
        } else {
            TAMRIX_ASSERT(!m_backend.empty());
            target = m_backend->allocate();
        }
        syncStore(target, true);
    }
    // This covers a body just written by writeRaw, whose length is only known now.
    if (m_bodyEnd == -1)
        m_bodyEnd = m_store->size();
}

bool Entity::readsFrom(const Store* store) const
{
    // This entity reads from its store only while the store is valid. Any part merely pointing at
    // the store counts, since its bytes may be copied from there during the sync.
    if (m_store.get() == store && isStoreValid())
        return true;
    for (const base::UniquePtr<Entity>& part : m_parts)
        if (part->m_store.get() == store || part->readsFrom(store))
            return true;
    return false;
}

void Entity::rebase(const Store* from, const base::SharedPtr<Store>& to) const
{
    // Offsets stay correct after the move because the scratch bytes were copied into the target
    // unchanged from offset 0.
    if (m_store.get() == from)
        m_store = to;
    for (const base::UniquePtr<Entity>& part : m_parts)
        part->rebase(from, to);
}

void Entity::syncStore(const base::SharedPtr<Store>& store, bool owned) const
{
    if (readsFrom(store.get())) {
        // The tree reads bodies from the target: write a copy first, then
        // put the bytes in place and move the tree over to the target.
        base::SharedPtr<Store> scratch(new MemoryStore());
        syncStore(scratch, owned);
        base::SharedPtr<io::SeekableDevice> source = scratch->read();
        base::SharedPtr<io::Device> target = store->write();
        std::vector<unsigned char> buffer(COPY_BUFFER_SIZE);
        io::copy(*source, *target, buffer.data(), buffer.size());
        target->flush();
        rebase(scratch.get(), store);
        return;
    }
    // Everything is written in one pass, and each entity takes its offsets from stream.tell().
    base::SharedPtr<io::Device> device = store->write();
    io::OutputStream stream(device, SYNC_BUFFER_SIZE);
    syncInto(store, stream, owned);
    stream.flush();
}

void Entity::syncToStore(base::SharedPtr<Store> store)
{
    syncStore(store, false);
}

void Entity::syncToStore(base::SharedPtr<Store> store, io::OutputStream& stream)
{
    // This overload writes into the caller's stream and cannot stage a scratch copy, so a store
    // the tree reads from is refused.
    if (readsFrom(store.get()))
        throw debug::InvalidArgumentException("store in use by the entity", __FILE__, __LINE__);
    syncInto(store, stream, false);
}

void Entity::syncInto(const base::SharedPtr<Store>& store, io::OutputStream& stream, bool owned) const
{
    dumpHeader(stream);
    // start is the offset just past this entity's header, so the body range excludes the header.
    const std::int64_t start = stream.tell();
    if (isStoreValid()) {
        // With a valid store the body, parts included, is copied raw. The parts are not visited
        // and keep pointing at their former bytes.
        copyRawBody(stream);
    } else if (!m_parts.empty()) {
        const std::string type = contentType();
        // A message/rfc822 body is its single encapsulated entity, written with no boundary.
        if (type == "message/rfc822") {
            // Based on the new store too, so that no part is left pointing
            // into bytes that a later write may replace.
            m_parts.front()->syncInto(store, stream, owned);
            m_parts.front()->m_modified = false;
        } else if (isMultipart(type)) {
            const std::string b = boundary();
            stream << m_preamble;
            for (const base::UniquePtr<Entity>& part : m_parts) {
                // Every part is preceded by CRLF, '--' and the boundary, and the closing delimiter
                // adds '--', e.g. for boundary b: \r\n--b\r\n…\r\n--b--\r\n.
                stream << "\r\n--" << b << "\r\n";
                part->syncInto(store, stream, owned);
                part->m_modified = false;
            }
            stream << "\r\n--" << b << "--\r\n" << m_postamble;
        }
    }
    // Even a const sync repoints the entity at the bytes it just wrote.
    m_store = store;
    m_ownsStore = owned;
    m_bodyStart = start;
    m_bodyEnd = stream.tell();
}

void Entity::dumpHeader(io::OutputStream& stream) const
{
    // Names and values are written as stored, one field per CRLF line, followed by a blank line.
    for (const Header::Field& field : m_header)
        stream << field.first << ": " << field.second << "\r\n";
    stream << "\r\n";
}

void Entity::dumpBody(io::OutputStream& stream) const
{
    // Uses the same layout as syncInto but only writes: nothing is repointed and no flag is
    // cleared.
    if (isStoreValid()) {
        copyRawBody(stream);
        return;
    }
    if (m_parts.empty())
        return;
    const std::string type = contentType();
    if (type == "message/rfc822") {
        m_parts.front()->dump(stream);
    } else if (isMultipart(type)) {
        const std::string b = boundary();
        stream << m_preamble;
        for (const base::UniquePtr<Entity>& part : m_parts) {
            stream << "\r\n--" << b << "\r\n";
            part->dump(stream);
        }
        stream << "\r\n--" << b << "--\r\n" << m_postamble;
    }
}

void Entity::dump(io::OutputStream& stream) const
{
    dumpHeader(stream);
    dumpBody(stream);
}

std::size_t Entity::copyBufferSize() const
{
    const std::int64_t length = m_bodyEnd - m_bodyStart;
    // An empty range gives 1, so the buffer is never zero-sized. Otherwise the size is the length
    // capped at 65536, e.g. a 300-byte body gives 300.
    if (length <= 0)
        return 1;
    return length < static_cast<std::int64_t>(COPY_BUFFER_SIZE) ? static_cast<std::size_t>(length)
                                                                 : COPY_BUFFER_SIZE;
}

void Entity::copyRawBody(io::OutputStream& stream) const
{
    base::SharedPtr<io::SeekableDevice> raw = readRaw();
    std::vector<unsigned char> buffer(copyBufferSize());
    // The loop reads until the device returns 0.
    while (std::size_t n = raw->read(buffer.data(), buffer.size()))
        stream << io::output_shims::bytes(buffer.data(), n);
}

bool Entity::rawBodyIsAscii() const
{
    base::SharedPtr<io::SeekableDevice> raw = readRaw();
    std::vector<unsigned char> buffer(copyBufferSize());
    while (std::size_t n = raw->read(buffer.data(), buffer.size()))
        if (!std::all_of(buffer.data(), buffer.data() + n, base::IsAscii()))
            return false;
    return true;
}

AsciiResultSet Entity::isAscii() const
{
    static const struct {
        const char* name;
        AsciiResults bit;
    } NAMED_FIELDS[] = {{"From", NON_ASCII_FROM},
                        {"Sender", NON_ASCII_SENDER},
                        {"Date", NON_ASCII_DATE},
                        {"Message-Id", NON_ASCII_MESSAGE_ID},
                        {"Subject", NON_ASCII_SUBJECT}};
    AsciiResultSet result;
    // Bits from all parts are merged with this entity's own.
    for (const base::UniquePtr<Entity>& part : m_parts)
        result |= part->isAscii();
    for (const Header::Field& field : m_header) {
        if (!base::isAscii(field.first))
            result.set(NON_ASCII_HEADER_NAME);
        if (base::isAscii(field.second))
            continue;
        // A field named in the table sets its own bit, matched case-insensitively; any other field
        // sets NON_ASCII_HEADER_VALUE.
        AsciiResults bit = NON_ASCII_HEADER_VALUE;
        for (const auto& named : NAMED_FIELDS)
            if (base::equalNoCase(field.first, named.name))
                bit = named.bit;
        result.set(bit);
    }
    if (!base::isAscii(m_preamble))
        result.set(NON_ASCII_PREAMBLE);
    if (!base::isAscii(m_postamble))
        result.set(NON_ASCII_POSTAMBLE);
    // Only leaves are scanned raw; a container's body consists of its parts, which were already
    // checked.
    if (m_parts.empty() && !rawBodyIsAscii()) {
        const std::string encoding = transferEncoding();
        result.set(encoding == "quoted-printable" || encoding == "base64" ? NON_ASCII_ENCODED_BODY
                                                                          : NON_ASCII_BODY);
    }
    return result;
}

void Entity::convertToAscii()
{
    // Works on a copy and swaps at the end, so an exception leaves this entity unchanged.
    Entity copy(*this);
    for (base::UniquePtr<Entity>& part : copy.m_parts)
        part->convertToAscii();
    if (!base::isAscii(copy.m_preamble))
        copy.setPreamble(quotedPrintable(copy.m_preamble));
    if (!base::isAscii(copy.m_postamble))
        copy.setPostamble(quotedPrintable(copy.m_postamble));
    if (copy.m_parts.empty()) {
        const std::string encoding = copy.transferEncoding();
        // Quoted-printable and Base64 bodies are left alone even when damaged. Any other leaf
        // holding a byte of 128 or above is re-encoded as Base64.
        if (encoding != "quoted-printable" && encoding != "base64" && !copy.rawBodyIsAscii()) {
            Entity converted;
            // The header moves over with only Content-Transfer-Encoding changed, so write()
            // encodes Base64 while readRaw of the copy still yields the undecoded bytes.
            converted.m_header.swap(copy.m_header);
            converted.m_header.replace(CONTENT_TRANSFER_ENCODING, "base64");
            {
                base::SharedPtr<io::Device> writer = converted.write();
                base::SharedPtr<io::SeekableDevice> raw = copy.readRaw();
                std::vector<unsigned char> buffer(CONVERT_BUFFER_SIZE, 0);
                io::copy(*raw, *writer, buffer.data(), buffer.size());
                writer->flush();
            }
            copy.swap(converted);
        }
    }
    swap(copy);
}

void Entity::clearModifications()
{
    m_modified = false;
    m_header.setModified(false);
    for (base::UniquePtr<Entity>& part : m_parts)
        part->clearModifications();
}

void Entity::parse(base::SharedPtr<Store> store, const ParserFlagSet& flags, unsigned int depth)
{
    Entity parsed;
    // depth is capped at MAX_DEPTH. Parsing goes into a fresh entity, so a failure leaves this one
    // unchanged.
    EntityParser(store, flags).parse(parsed, std::min(depth, MAX_DEPTH));
    // Only a multipart top level is checked. Its last Mime-Version field must read exactly 1.0 in
    // stripped form.
    if (!(flags & PARSER_SKIP_MIME_VERSION_CHECK) && isMultipart(parsed.contentType())) {
        static const std::string MIME_VERSION = "Mime-Version";
        if (!parsed.m_header.has(MIME_VERSION) || parsed.m_header.last(MIME_VERSION, STYLE_STRIPPED) != "1.0")
            throw io::ParseFailed("Invalid mime version", __FILE__, __LINE__);
    }
    swap(parsed);
    // Parts were added by the parser, not edited: the tree as parsed is
    // unmodified, so it is written out with the bytes it came with.
    clearModifications();
}

} // namespace mime
} // namespace tamrix
